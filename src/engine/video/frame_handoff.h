#pragma once

#include <cstdint>
#include <mutex>

#include "platform/video_decompression.h"

namespace quorvane::engine {

/// The newest picture, passed from the decoding thread to the rendering thread, and how long pictures
/// wait there before they are first pulled. Any thread; the lock is held for a few field accesses.
class FrameHandoff {
 public:
  /// Present latency samples above this are not taken: the picture was not being watched.
  static constexpr uint64_t kLongestSampleUs = 250'000;

  struct Stored {
    bool kept = false;  ///< False when a picture submitted later was already held.
    double presentMs = 0;
    bool hasMeasuredPresent = false;
  };

  /// Keeps `picture` as the newest unless one of a later `submission` is held: pictures may come back
  /// out of order, and an older one must not replace a newer one.
  Stored store(platform::ImageRef picture, uint64_t submission, uint64_t readyUs);
  /// The newest picture, the same until a newer one is stored. Its first pull takes a latency sample.
  [[nodiscard]] platform::ImageRef pull(uint64_t nowUs);
  /// The newest picture, taking no sample.
  [[nodiscard]] platform::ImageRef peek();
  /// Forgets the latency measurements, and keeps the picture.
  void forgetMeasurements();
  /// Forgets the picture too.
  void clear();

 private:
  std::mutex mutex_;
  platform::ImageRef latest_;
  uint64_t latestSubmission_ = 0;
  uint64_t latestReadyUs_ = 0;
  bool latestPresented_ = false;
  double lastMeasuredPresentMs_ = 0;
  bool hasMeasuredPresent_ = false;
};

}  // namespace quorvane::engine
