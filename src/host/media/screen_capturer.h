#pragma once

#include <functional>
#include <optional>
#include <span>

#include "base/time.h"
#include "platform/picture.h"
#include "platform/screen_source.h"

namespace quorvane::host {

/// What the viewer asked to see.
struct CaptureRequest {
  int width = 1920;
  int height = 1080;
  int fps = 60;
  bool wantHdr10 = false;
  size_t displayIndex = 0;
  bool wantVirtualDisplay = false;
  bool captureAudio = true;
  bool isLan = false;
  bool allowNativeUltraRes = false;
};

/// What a capture that has started really delivers.
struct CaptureInfo {
  int captureWidth = 1920;
  int captureHeight = 1080;
  bool captureHdr10 = false;
  platform::DisplayId activeDisplayId = 0;
  size_t displayCount = 1;
  bool usingVirtualDisplay = false;
  bool audioCaptureActive = false;
};

/// Pictures come one at a time on the capture thread, sound on a thread of its own; both may come
/// before `start` has returned. A picture may be kept, as `platform::ScreenStream` says; sound is lent
/// for the length of the call.
struct CaptureCallbacks {
  std::function<void(platform::SharedPicture picture, Instant captured)> onFrame;
  /// A picture is being captured, and `onFrame` will likely follow between `from` and `until`.
  std::function<void(Instant from, Instant until)> onCapture;
  /// The newest picture again, once, when the screen has come to rest.
  std::function<void(platform::SharedPicture picture, Instant now)> onRefinementFrame;
  /// Interleaved stereo at 48 kHz, never empty.
  std::function<void(std::span<const int16_t> pcm, Instant now)> onAudioPcm;
};

/// A session's source of pictures and sound. Any thread may call it. `start` and `stop` block, take
/// turns, and wait for running callbacks: call them neither from one nor under a lock that one takes.
class ScreenCapturer {
 public:
  virtual ~ScreenCapturer() = default;

  /// Replaces the running capture. Nothing when capture is impossible; the reason is logged.
  [[nodiscard]] virtual std::optional<CaptureInfo> start(const CaptureRequest& request,
                                                         CaptureCallbacks callbacks) = 0;
  virtual void stop(bool releaseVirtualDisplay) = 0;

  /// Has `onFrame` called in the next frame slot even on a still screen. It belongs after every start
  /// of the encoder and every forced keyframe, which would otherwise wait for the screen to change.
  /// Never blocks, and may be called from a callback.
  virtual void repeatLastFrame() = 0;

  [[nodiscard]] virtual bool supportsVirtualDisplay() = 0;
};

}  // namespace quorvane::host
