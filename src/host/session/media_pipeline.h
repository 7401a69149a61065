#pragma once

#include <atomic>

#include "host/media/screen_capturer.h"
#include "host/media/video_encoder.h"
#include "host/session/surroundings.h"

namespace quorvane::host {

/// Joins the capturer to the encoder, and starts and stops both away from the receive loop, since that
/// takes a while. Only the newest start counts. Called from the receive loop unless noted.
class MediaPipeline {
 public:
  struct Request {
    CaptureRequest capture;
    Kbps bitrate;
    uint8_t codec = 0;
  };

  /// They may be called for a moment after `stop`, so they must own what they use.
  struct Outputs {
    VideoEncoder::OnEncoded onEncoded;
    std::function<void(std::span<const int16_t> pcm, Instant captured)> onAudioPcm;
  };

  struct Running {
    CaptureInfo capture;
    EncoderInfo encoder;
  };

  /// How a start ended.
  struct Outcome {
    std::optional<Running> running;
    bool supportsVirtualDisplay = false;
  };
  using OnOutcome = std::function<void(const Outcome&)>;

  /// The pipeline must outlive the tasks that it gives to either executor.
  MediaPipeline(ScreenCapturer& capturer, VideoEncoder& encoder, Executor background, Executor receiveLoop)
      : capturer_(capturer),
        encoder_(encoder),
        background_(std::move(background)),
        receiveLoop_(std::move(receiveLoop)) {}

  /// `onOutcome` is called on the receive loop, unless `start` or `stop` is called again first. Media
  /// flows once it has returned, so the first keyframe never overtakes the acknowledgement.
  void start(const Request& request, Outputs outputs, OnOutcome onOutcome);
  /// Also removes the virtual display.
  void stop();

  void setVideoPaused(bool paused);
  void updateBitrate(Kbps bitrate) { encoder_.updateBitrate(bitrate); }
  /// The keyframe comes even on a still screen. Any thread.
  void requestKeyframe();

 private:
  [[nodiscard]] std::optional<Running> bringUp(const Request& request, const Outputs& outputs,
                                               uint64_t generation);
  [[nodiscard]] CaptureCallbacks captureCallbacks(const Outputs& outputs, uint64_t generation);
  void shutDown();

  ScreenCapturer& capturer_;
  VideoEncoder& encoder_;
  Executor background_;
  Executor receiveLoop_;

  std::atomic<uint64_t> newestGeneration_ = 0;
  std::atomic<uint64_t> flowingGeneration_ = 0;  ///< Zero while nothing may flow.
  std::atomic<bool> videoPaused_ = false;
};

}  // namespace quorvane::host
