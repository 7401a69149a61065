#pragma once

#include "base/time.h"

namespace quorvane::transport {

/// Notices that the host seals with other keys than ours: packet after packet fails to open.
class KeyLossWatch {
 public:
  void onOpened() { failures_ = 0; }

  /// True when this failure is one too many.
  [[nodiscard]] bool onFailure(Instant now) {
    if (failures_ == 0 || now > runStart_ + kRunLength) {
      failures_ = 0;
      runStart_ = now;
    }
    return ++failures_ >= kFailuresInARun;
  }

 private:
  static constexpr int kFailuresInARun = 15;
  static constexpr Micros kRunLength = 3s;

  int failures_ = 0;
  Instant runStart_;
};

}  // namespace quorvane::transport
