#pragma once

#include <chrono>
#include <cstdint>

namespace quorvane {

using namespace std::chrono_literals;

using Micros = std::chrono::microseconds;
using Millis = std::chrono::milliseconds;

/// A reading of the monotonic clock, which stands still while the machine sleeps.
using Instant = std::chrono::time_point<std::chrono::steady_clock, Micros>;

/// Only the loops that own a thread read the clock; protocol logic is told the time.
[[nodiscard]] inline Instant monotonicNow() {
  return std::chrono::time_point_cast<Micros>(std::chrono::steady_clock::now());
}

/// An instant as packets carry it: microseconds on the sender's own clock.
[[nodiscard]] constexpr uint64_t toTimestampUs(Instant instant) {
  return static_cast<uint64_t>(instant.time_since_epoch().count());
}

/// A peer may send any number, so the top bits are dropped: differences then cannot overflow.
[[nodiscard]] constexpr Instant fromTimestampUs(uint64_t timestampUs) {
  constexpr uint64_t kUsableBits = (uint64_t{1} << 60) - 1;
  return Instant(Micros(timestampUs & kUsableBits));
}

[[nodiscard]] constexpr double toMilliseconds(Micros duration) {
  return std::chrono::duration<double, std::milli>(duration).count();
}

}  // namespace quorvane
