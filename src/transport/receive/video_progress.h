#pragma once

#include <optional>

#include "base/time.h"

namespace quorvane::transport {

/// How the picture has fared so far.
struct VideoProgress {
  int64_t framesDelivered = 0;
  int64_t framesSinceConfigAck = 0;
  std::optional<Instant> firstFrame;
  std::optional<Instant> lastFrame;
  std::optional<Instant> lastHardRecovery;
};

}  // namespace quorvane::transport
