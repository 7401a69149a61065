/*
 * Passes session calls straight to one transport client and adds work of its own only when
 * connecting. Both connects first end the running session and clear the decoder's picture and the
 * player's mute, then hand over the new target. The other calls go to the client alone, so they
 * touch neither decoder nor player.
 */
#pragma once

#include "engine/audio/apple_audio_player.h"
#include "engine/session_controls.h"
#include "engine/video/video_toolbox_decoder.h"
#include "transport/p2p_stream_client.h"

namespace quorvane::engine {

/// The channel's session methods on the transport. A connect to a computer starts clean: the
/// previous computer's last picture and its mute end with its session. Main thread.
class ClientSession final : public SessionControls {
 public:
  // Only references are kept: the client, decoder and player must all outlive this object.
  ClientSession(transport::P2pStreamClient& client, VideoToolboxDecoder& decoder, AppleAudioPlayer& audio)
      : client_(client), decoder_(decoder), audio_(audio) {}

  void connectP2p(transport::PairedTarget target, const wire::StreamConfigData& config) override;
  void connectLan(transport::LanTarget target, const wire::StreamConfigData& config) override;
  // Ends the session without clearing picture or mute; that waits for the next connect.
  void disconnect() override { client_.disconnect(); }

  void requestKeyframe() override { client_.requestKeyframe(); }
  void updateConfig(const wire::StreamConfigData& config) override { client_.updateConfig(config); }
  void sendInput(uint8_t kind, uint8_t flags, uint16_t d1, uint16_t d2, uint16_t d3) override {
    client_.sendInput(kind, flags, d1, d2, d3);
  }
  void sendUnicodeText(const std::u16string& text) override { client_.sendUnicodeText(text); }
  void setDisplayScale(int64_t percent) override { client_.setDisplayScale(percent); }
  void setAudioMuted(bool muted) override { client_.setAudioMuted(muted); }
  void syncClipboardText(const std::string& text) override { client_.syncClipboardText(text); }
  // The number becomes the enum by a plain cast, so callers pass one of the values of
  // `wire::ControlCommandCode`.
  void sendControlCommand(uint8_t command, uint16_t arg16) override {
    client_.sendControlCommand(static_cast<wire::ControlCommandCode>(command), arg16);
  }
  void reprobeNetwork(bool forceRelay) override { client_.reprobeNetwork(forceRelay); }
  void setForceRelay(bool forced) override { client_.setForceRelay(forced); }
  void setVideoPaused(bool paused) override { client_.setVideoPaused(paused); }
  // The client's own answer is handed back unchanged.
  bool startP2pFileTransfer(const transport::FileTransferRequest& request) override {
    return client_.startP2pFileTransfer(request);
  }
  void cancelP2pFileTransfer(uint32_t transferId) override { client_.cancelP2pFileTransfer(transferId); }

 private:
  /// Ends the present session, then forgets what it leaves behind.
  void startClean();

  transport::P2pStreamClient& client_;
  VideoToolboxDecoder& decoder_;
  AppleAudioPlayer& audio_;
};

}  // namespace quorvane::engine
