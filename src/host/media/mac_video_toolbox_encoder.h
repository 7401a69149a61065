#pragma once

#include <atomic>
#include <mutex>

#include "base/serial_queue.h"
#include "host/media/video_encoder.h"
#include "platform/compression_session.h"

namespace quorvane::host {

/// Chooses the codec, decides which frames are keyframes or refinements, and hands the output to a
/// thread of its own, so that one frame is encoded while the one before it is being sent.
class MacVideoToolboxEncoder final : public VideoEncoder {
 public:
  using OpenSession =
      std::function<std::unique_ptr<platform::CompressionSession>(const platform::CompressionSettings&)>;

  explicit MacVideoToolboxEncoder(OpenSession openSession) : openSession_(std::move(openSession)) {}

  std::optional<EncoderInfo> start(const EncoderRequest& request, OnEncoded onEncoded) override;
  void stop() override;
  void encode(platform::SharedPicture picture, Instant captured, bool isRefinement) override;
  void forceKeyframe() override { forceNextKeyframe_ = true; }
  void updateBitrate(Kbps bitrate) override { currentBitrate_ = bitrate; }

 private:
  /// Everything that lasts from one start to the next stop.
  struct Session {
    std::unique_ptr<platform::CompressionSession> compressor;
    platform::CompressionSettings settings;
    OnEncoded onEncoded;
    Instant lastKeyframe;
    int framesSinceKeyframe = 0;
    std::optional<Instant> lastRefinement;
    Micros typicalEncode{};  ///< Of the frames between keyframes, smoothed.
  };

  [[nodiscard]] platform::FrameOptions planFrame(Instant captured, bool isRefinement);
  void awaitOutput() { output_.drain(); }

  OpenSession openSession_;
  std::atomic<bool> forceNextKeyframe_ = true;
  std::atomic<Kbps> currentBitrate_;

  std::mutex mutex_;
  std::optional<Session> session_;
  SerialQueue output_{"quorvane.video"};  ///< Last, so that it drains while the session still exists.
};

}  // namespace quorvane::host
