#pragma once

#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "base/serial_queue.h"
#include "engine/video/video_toolbox_decoder.h"
#include "support/agent/running_agent.h"
#include "transport/p2p_stream_client.h"

namespace quorvane::engine {

/// The viewer's transport with the real decoder, on a main thread of its own. Sound and clipboard go
/// nowhere: these sessions are about the picture.
class LiveViewer {
 public:
  /// Puts something between the transport and the decoder, such as a probe of each frame's timing.
  using DecoderWrapper =
      std::function<std::unique_ptr<transport::VideoDecoder>(std::unique_ptr<VideoToolboxDecoder>)>;

  explicit LiveViewer(const DecoderWrapper& wrap = nullptr) {
    auto decoder = std::make_unique<VideoToolboxDecoder>();
    decoder_ = decoder.get();
    std::unique_ptr<transport::VideoDecoder> used;
    if (wrap) {
      used = wrap(std::move(decoder));
    } else {
      used = std::move(decoder);
    }
    main_.run([&] {
      client_.emplace(
          transport::P2pStreamClient::Environment{
              .postToMain = [this](auto task) { main_.post(std::move(task)); },
              .decoder = std::move(used),
              .audioPlayer = std::make_unique<Silence>(),
              .clipboard = std::make_unique<NoClipboard>(),
              .watchForWake = [](auto) { return nullptr; },
              .publicStunHosts = {}},
          transport::P2pStreamClient::Callbacks{.onLog = [this](std::string_view, std::string_view line) {
            const std::lock_guard lock(mutex_);
            log_.emplace_back(line);
          }});
    });
  }
  ~LiveViewer() {
    main_.run([&] {
      client_->disconnect();
      client_.reset();
    });
  }
  LiveViewer(const LiveViewer&) = delete;
  LiveViewer& operator=(const LiveViewer&) = delete;

  /// Pairs with the running agent as a guest of its owner.
  void connect(const std::string& signalingUrl, const std::string& guestToken,
               const wire::StreamConfigData& config) {
    main_.run([&] {
      client_->connectP2p(
          {.signalingUrl = signalingUrl,
           .credentials = {test::RunningAgent::kDeviceId, test::RunningAgent::kPassword, guestToken}},
          config);
    });
  }
  /// Ends the session; no picture arrives after it returns.
  void disconnect() {
    main_.run([&] { client_->disconnect(); });
  }
  void configure(const wire::StreamConfigData& config) {
    main_.run([&] { client_->updateConfig(config); });
  }
  void input(const wire::InputEventData& event) {
    main_.run([&] { client_->sendInput(event.kind, event.flags, event.d1, event.d2, event.d3); });
  }

  [[nodiscard]] VideoToolboxDecoder& decoder() { return *decoder_; }
  [[nodiscard]] std::vector<std::string> log() {
    const std::lock_guard lock(mutex_);
    return log_;
  }

 private:
  struct Silence final : transport::AudioPlayer {
    void start() override {}
    void stop() override {}
    void setMuted(bool) override {}
    void handleWillEnterForeground() override {}
    void enqueueAudioPacket(ByteView) override {}
  };
  struct NoClipboard final : platform::Clipboard {
    void setText(std::string) override {}
  };

  SerialQueue main_{"main"};
  VideoToolboxDecoder* decoder_ = nullptr;
  std::optional<transport::P2pStreamClient> client_;
  std::mutex mutex_;
  std::vector<std::string> log_;
};

}  // namespace quorvane::engine
