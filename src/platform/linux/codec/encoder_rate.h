#pragma once

#include <algorithm>

#include "base/units.h"

namespace quorvane::platform {

/// What an encoder is told of a bit rate: the average, which is also the rate at which its buffer fills,
/// and the buffer that bounds the largest frame, and so how long a frame can take to cross a path that runs
/// at the bit rate. An eighth of a second is inside the deadlines for sending.
struct EncoderRate {
  int averageKbps = 0;
  int bufferKbits = 0;
};

[[nodiscard]] inline EncoderRate encoderRate(Kbps bitrate) {
  constexpr int kBuffersPerSecond = 8;
  constexpr Kbps kLowest = 100_kbps;
  constexpr Kbps kHighest = 800'000_kbps;
  const int average = static_cast<int>(std::clamp(bitrate, kLowest, kHighest).value);
  return {.averageKbps = average, .bufferKbits = average / kBuffersPerSecond};
}

}  // namespace quorvane::platform
