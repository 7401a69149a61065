/*
 * Converts integers by clamping where a cast would wrap, and builds a bit-rate type on that. The
 * rate's arithmetic works in 64 bits and clamps the result back to 32, so a difference stops at
 * zero and a sum at the largest value.
 */
#pragma once

#include <algorithm>
#include <compare>
#include <concepts>
#include <cstdint>
#include <limits>
#include <utility>

namespace quorvane {

/// `value`, or the nearest number that `To` can hold.
template <std::integral To, std::integral From>
[[nodiscard]] constexpr To saturate(From value) {
  // std::cmp_less compares the true values; a plain comparison of mixed signs could turn -1 into a
  // huge number.
  if (std::cmp_less(value, std::numeric_limits<To>::min())) return std::numeric_limits<To>::min();
  if (std::cmp_greater(value, std::numeric_limits<To>::max())) return std::numeric_limits<To>::max();
  return static_cast<To>(value);
}

/// A bit rate in kbit/s. Arithmetic saturates and rounds down.
struct Kbps {
  uint32_t value = 0;

  [[nodiscard]] constexpr Kbps scaled(uint32_t numerator, uint32_t denominator) const {
    // Two 32-bit factors cannot overflow 64 bits. 999 at 50 percent gives 499. The denominator
    // must not be zero.
    return {saturate<uint32_t>(uint64_t{value} * numerator / denominator)};
  }
  [[nodiscard]] constexpr Kbps percent(uint32_t share) const { return scaled(share, 100); }

  friend constexpr Kbps operator+(Kbps a, Kbps b) { return {saturate<uint32_t>(int64_t{a.value} + b.value)}; }
  // 300 - 500 is -200 in 64 bits, which clamps to 0.
  friend constexpr Kbps operator-(Kbps a, Kbps b) { return {saturate<uint32_t>(int64_t{a.value} - b.value)}; }
  friend constexpr auto operator<=>(Kbps, Kbps) = default;
};

constexpr Kbps operator""_kbps(unsigned long long value) {
  return {saturate<uint32_t>(value)};
}

}  // namespace quorvane
