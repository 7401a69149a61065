#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "base/wake_ahead.h"
#include "host/media/video_encoder.h"

namespace quorvane::host {

/// Encodes on a thread of its own, so that the capture thread goes on to the next picture while this
/// one is encoded. It holds one picture: a newer one replaces a picture that is still waiting, so a
/// slow encoder skips pictures, which costs nothing, where a queue would be delay. Pictures are never
/// reordered. It keeps the pictures it is given and copies none. Any thread may call it, as any
/// `VideoEncoder`.
class PipelinedEncoder final : public VideoEncoder {
 public:
  explicit PipelinedEncoder(std::unique_ptr<VideoEncoder> encoder);
  /// The picture being encoded is finished; one still waiting is dropped.
  ~PipelinedEncoder() override = default;
  PipelinedEncoder(const PipelinedEncoder&) = delete;
  PipelinedEncoder& operator=(const PipelinedEncoder&) = delete;

  std::optional<EncoderInfo> start(const EncoderRequest& request, OnEncoded onEncoded) override;
  /// Also lets go of its pictures.
  void stop() override;
  /// Keeps the picture and returns without waiting for the encoder.
  void encode(platform::SharedPicture picture, Instant captured, bool isRefinement) override;
  /// The thread wakes by `from`, and polls for the picture, to take it the moment it comes.
  void expectPicture(Instant from, Instant until) override;
  void forceKeyframe() override { encoder_->forceKeyframe(); }
  void updateBitrate(Kbps bitrate) override { encoder_->updateBitrate(bitrate); }

 private:
  struct Waiting {
    platform::SharedPicture picture;
    Instant captured;
    bool isRefinement = false;
  };

  void serve(const std::stop_token& stop);
  /// Until the picture that waits, if any, has been encoded. A caller that kept giving pictures faster
  /// than they encode would keep it waiting, so the pipeline stops giving them before it stops or
  /// starts the encoder.
  void awaitIdle(std::unique_lock<std::mutex>& lock);

  std::unique_ptr<VideoEncoder> encoder_;

  std::mutex mutex_;
  std::condition_variable_any changed_;
  std::optional<Waiting> waiting_;
  bool busy_ = false;  ///< The thread holds a picture, which it lets go of before it is idle.
  WakeAhead ahead_;
  std::jthread thread_;  ///< Last, so that it stops before what it uses goes.
};

}  // namespace quorvane::host
