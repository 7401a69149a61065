#pragma once

#include <chrono>
#include <cstdint>

#include "base/time.h"

namespace quorvane::service {

/// Calendar time, for what is stored or told to clients.
using WallTime = std::chrono::sys_seconds;

[[nodiscard]] inline WallTime wallNow() {
  return std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now());
}

[[nodiscard]] constexpr int64_t toUnixSeconds(WallTime time) {
  return time.time_since_epoch().count();
}

}  // namespace quorvane::service
