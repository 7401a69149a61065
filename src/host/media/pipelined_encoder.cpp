#include "host/media/pipelined_encoder.h"

#include "base/serial_queue.h"

namespace quorvane::host {

PipelinedEncoder::PipelinedEncoder(std::unique_ptr<VideoEncoder> encoder)
    : encoder_(std::move(encoder)), thread_([this](const std::stop_token& stop) { serve(stop); }) {}

std::optional<EncoderInfo> PipelinedEncoder::start(const EncoderRequest& request, OnEncoded onEncoded) {
  {
    std::unique_lock lock(mutex_);
    awaitIdle(lock);
  }
  return encoder_->start(request, std::move(onEncoded));
}

void PipelinedEncoder::stop() {
  {
    std::unique_lock lock(mutex_);
    awaitIdle(lock);
    // A session may be 4K, and the next one far smaller or long in coming.
    waitingPicture_.reset();
    encoding_.reset();
  }
  encoder_->stop();
}

void PipelinedEncoder::encode(const platform::Picture& picture, Instant captured, bool isRefinement) {
  {
    const std::lock_guard lock(mutex_);
    // Assigning a picture of the same size reuses its memory.
    if (waitingPicture_ && waitingPicture_->size() == picture.size() &&
        waitingPicture_->format() == picture.format()) {
      *waitingPicture_ = picture;
    } else {
      waitingPicture_.emplace(picture);
    }
    waiting_ = Waiting{captured, isRefinement};
  }
  changed_.notify_all();
}

void PipelinedEncoder::awaitIdle(std::unique_lock<std::mutex>& lock) {
  changed_.wait(lock, [&] { return !waiting_ && !busy_; });
}

void PipelinedEncoder::serve(const std::stop_token& stop) {
  nameThisThread("quorvane.encode");
  std::unique_lock lock(mutex_);
  while (changed_.wait(lock, stop, [&] { return waiting_.has_value(); }) && !stop.stop_requested()) {
    const Waiting frame = *std::exchange(waiting_, std::nullopt);
    std::swap(waitingPicture_, encoding_);
    busy_ = true;
    lock.unlock();
    encoder_->encode(*encoding_, frame.captured, frame.isRefinement);
    lock.lock();
    busy_ = false;
    changed_.notify_all();
  }
}

}  // namespace quorvane::host
