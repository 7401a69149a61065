#pragma once

#include <algorithm>
#include <cstdint>

namespace quorvane::transport {

/// What became of the video in one report interval.
struct FrameCounters {
  int64_t fragsReceived = 0;
  int64_t missingFrags = 0;  ///< Rebuilt, or never seen.
  int64_t maxLossBurst = 0;
  int64_t fecRecovered = 0;
  int64_t droppedFrames = 0;
  int64_t completedFrames = 0;

  /// A run of consecutive fragments is missing.
  void addLossBurst(int64_t length) {
    missingFrags += length;
    maxLossBurst = std::max(maxLossBurst, length);
  }

  /// Of the fragments or, when none were counted, of the frames.
  [[nodiscard]] int64_t lossPermille() const {
    if (const int64_t frags = missingFrags + fragsReceived; frags > 0) return missingFrags * 1000 / frags;
    if (const int64_t frames = droppedFrames + completedFrames; frames > 0)
      return droppedFrames * 1000 / frames;
    return 0;
  }
};

}  // namespace quorvane::transport
