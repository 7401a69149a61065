#pragma once

#include <cstdint>
#include <string>

#include "transport/connect_target.h"
#include "transport/streams/file_transfers.h"
#include "wire/control_records.h"
#include "wire/stream_config.h"

namespace quorvane::engine {

/// What the channel's methods ask of the viewer's transport. Main thread.
class SessionControls {
 public:
  virtual ~SessionControls() = default;

  /// Each ends the session before. The last picture and the mute of an earlier host go with it.
  virtual void connectP2p(transport::PairedTarget target, const wire::StreamConfigData& config) = 0;
  virtual void connectLan(transport::LanTarget target, const wire::StreamConfigData& config) = 0;
  virtual void disconnect() = 0;

  virtual void requestKeyframe() = 0;
  virtual void updateConfig(const wire::StreamConfigData& config) = 0;
  virtual void sendInput(uint8_t kind, uint8_t flags, uint16_t d1, uint16_t d2, uint16_t d3) = 0;
  virtual void sendUnicodeText(const std::u16string& text) = 0;
  virtual void setDisplayScale(int64_t percent) = 0;
  virtual void setAudioMuted(bool muted) = 0;
  virtual void syncClipboardText(const std::string& text) = 0;
  virtual void sendControlCommand(uint8_t command, uint16_t arg16) = 0;
  virtual void reprobeNetwork(bool forceRelay) = 0;
  virtual void setForceRelay(bool forced) = 0;
  virtual void setVideoPaused(bool paused) = 0;
  virtual bool startP2pFileTransfer(const transport::FileTransferRequest& request) = 0;
  virtual void cancelP2pFileTransfer(uint32_t transferId) = 0;
};

}  // namespace quorvane::engine
