#pragma once

#include <mutex>

#include "base/log.h"
#include "host/media/mac_virtual_display_manager.h"
#include "host/media/screen_capturer.h"
#include "platform/sound_source.h"

namespace quorvane::host {

/// Chooses the display and the size that suit a request, and runs the platform's streams for them.
class MacScreenCapturer final : public ScreenCapturer {
 public:
  using OpenSound = std::function<std::unique_ptr<platform::SoundStream>(platform::SoundStream::OnPcm)>;

  MacScreenCapturer(std::unique_ptr<platform::ScreenSource> screen,
                    std::unique_ptr<platform::VirtualDisplayDriver> virtualDisplays, OpenSound openSound,
                    LogSink log);
  ~MacScreenCapturer() override { stop(true); }

  std::optional<CaptureInfo> start(const CaptureRequest& request, CaptureCallbacks callbacks) override;
  void stop(bool releaseVirtualDisplay) override;
  void repeatLastFrame() override;
  bool supportsVirtualDisplay() override { return virtualDisplay_.isSupported(); }

 private:
  struct Choice {
    platform::DisplayInfo display;
    size_t displayCount = 0;
    bool isVirtual = false;
  };

  [[nodiscard]] std::optional<Choice> chooseDisplay(const CaptureRequest& request);
  /// Until the display `id` is listed, or a while; a listing that fails keeps `displays`, the one before.
  [[nodiscard]] std::optional<Choice> awaitVirtualDisplay(platform::DisplayId id,
                                                          std::vector<platform::DisplayInfo> displays);
  [[nodiscard]] platform::Size chooseSize(const CaptureRequest& request, platform::Size backing);
  CaptureInfo startVideo(const CaptureRequest& request, const Choice& choice,
                         const CaptureCallbacks& callbacks);
  bool startAudio(const CaptureCallbacks& callbacks);
  void stopStreams(bool releaseVirtualDisplay);

  LogSink log_;
  std::unique_ptr<platform::ScreenSource> screen_;
  OpenSound openSound_;
  MacVirtualDisplayManager virtualDisplay_;

  std::mutex turnMutex_;    ///< Held for the whole of a start or a stop.
  std::mutex streamMutex_;  ///< Held only to reach `stream_`, so that callbacks may take it.
  std::unique_ptr<platform::ScreenStream> stream_;
  std::unique_ptr<platform::SoundStream> sound_;
};

}  // namespace quorvane::host
