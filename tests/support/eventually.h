#pragma once

#include <thread>

#include "base/time.h"

namespace quorvane::test {

/// Long enough for a loaded machine under a sanitizer. Only a failing test waits this long.
inline constexpr Micros kPatience = 20s;

/// Polls until `condition` holds. False when it never did.
[[nodiscard]] bool eventually(auto condition, Micros limit = kPatience) {
  const Instant deadline = monotonicNow() + limit;
  while (!condition()) {
    if (monotonicNow() > deadline) return false;
    std::this_thread::sleep_for(5ms);
  }
  return true;
}

}  // namespace quorvane::test
