/*
 * Holds one picture between the thread that stores and the one that pulls, under a single mutex,
 * and smooths the time from ready to first pull. A store returns the average so far, so the
 * decoder can report it.
 */
#include "engine/video/frame_handoff.h"

#include <utility>

namespace quorvane::engine {

FrameHandoff::Stored FrameHandoff::store(platform::ImageRef picture, uint64_t submission, uint64_t readyUs) {
  // Declared before the lock, so the replaced picture is released after the mutex is unlocked.
  platform::ImageRef replaced;
  const std::lock_guard lock(mutex_);
  const Stored stored{true, lastMeasuredPresentMs_, hasMeasuredPresent_};
  if (latest_ && submission < latestSubmission_) return {false, stored.presentMs, stored.hasMeasuredPresent};
  replaced = std::exchange(latest_, std::move(picture));
  latestSubmission_ = submission;
  latestReadyUs_ = readyUs;
  latestPresented_ = false;
  return stored;
}

platform::ImageRef FrameHandoff::pull(uint64_t nowUs) {
  const std::lock_guard lock(mutex_);
  if (latest_ && !latestPresented_ && latestReadyUs_ != 0 && latestReadyUs_ <= nowUs) {
    const uint64_t waited = nowUs - latestReadyUs_;
    if (waited <= kLongestSampleUs) {
      const double sample = static_cast<double>(waited) / 1000.0;
      // A wait of 20 ms after an average of 10 gives 0.7 * 10 + 0.3 * 20 = 13.
      lastMeasuredPresentMs_ = hasMeasuredPresent_ ? 0.7 * lastMeasuredPresentMs_ + 0.3 * sample : sample;
      hasMeasuredPresent_ = true;
    }
    latestPresented_ = true;
  }
  return latest_;
}

platform::ImageRef FrameHandoff::peek() {
  const std::lock_guard lock(mutex_);
  return latest_;
}

void FrameHandoff::forgetMeasurements() {
  const std::lock_guard lock(mutex_);
  // Zero turns sampling off for the picture still held.
  latestReadyUs_ = 0;
  latestPresented_ = false;
  lastMeasuredPresentMs_ = 0;
  hasMeasuredPresent_ = false;
}

void FrameHandoff::clear() {
  platform::ImageRef dropped;
  const std::lock_guard lock(mutex_);
  dropped = std::move(latest_);
  latestReadyUs_ = 0;
  latestPresented_ = false;
}

}  // namespace quorvane::engine
