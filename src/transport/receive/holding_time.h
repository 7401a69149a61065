#pragma once

#include <cstdint>
#include <optional>

#include "base/time.h"

namespace quorvane::transport {

/// How long the host held a video frame before sending it, capturing and encoding it, as the frame's
/// first fragment says; every packet of that frame, its parities included, carries the frame's
/// timestamp. Only the newest frame is kept: a resent first fragment of an older frame says nothing of
/// the one arriving. Session thread only.
class HoldingTime {
 public:
  void onFirstFragment(uint64_t timestampUs, Micros held) {
    if (!newest_ || timestampUs >= newest_->timestampUs)
      newest_ = Frame{.timestampUs = timestampUs, .held = held};
  }

  /// Nothing when that frame's first fragment has not come, or a newer frame's has.
  [[nodiscard]] std::optional<Micros> of(uint64_t timestampUs) const {
    if (!newest_ || newest_->timestampUs != timestampUs) return std::nullopt;
    return newest_->held;
  }

 private:
  struct Frame {
    uint64_t timestampUs = 0;
    Micros held{};
  };
  std::optional<Frame> newest_;
};

}  // namespace quorvane::transport
