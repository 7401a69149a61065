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
  }
  encoder_->stop();
}

void PipelinedEncoder::encode(platform::SharedPicture picture, Instant captured, bool isRefinement) {
  std::optional<Waiting> replaced;
  {
    const std::lock_guard lock(mutex_);
    replaced = std::exchange(waiting_, Waiting{std::move(picture), captured, isRefinement});
  }
  ahead_.signal();
  changed_.notify_all();
  // Goes back to its capture here, outside the lock.
  replaced.reset();
}

void PipelinedEncoder::expectPicture(Instant from, Instant until) {
  {
    const std::lock_guard lock(mutex_);
    ahead_.expect(from, until);
  }
  changed_.notify_all();
}

void PipelinedEncoder::awaitIdle(std::unique_lock<std::mutex>& lock) {
  changed_.wait(lock, [&] { return !waiting_ && !busy_; });
}

void PipelinedEncoder::serve(const std::stop_token& stop) {
  nameThisThread("quorvane.encode");
  // A stop ends the wait, whether the thread sleeps or polls. The lock is taken so that a stop cannot
  // fall between the thread's look at it and its sleep.
  const std::stop_callback wake(stop, [this] {
    { const std::lock_guard lock(mutex_); }
    ahead_.signal();
    changed_.notify_all();
  });
  std::unique_lock lock(mutex_);
  while (true) {
    // An expectation wakes the thread as a picture does, so the sleep has no condition of its own.
    while (!waiting_ && !stop.stop_requested()) {
      ahead_.waitOn(changed_, lock, std::nullopt);
    }
    if (stop.stop_requested()) return;
    ahead_.met();
    Waiting frame = *std::exchange(waiting_, std::nullopt);
    busy_ = true;
    lock.unlock();
    encoder_->encode(std::move(frame.picture), frame.captured, frame.isRefinement);
    frame.picture.reset();
    lock.lock();
    busy_ = false;
    changed_.notify_all();
  }
}

}  // namespace quorvane::host
