#pragma once

#include "base/units.h"

namespace quorvane::host {

/// What bounds the sending rate, whatever the network would carry.
struct PathLimits {
  static constexpr Kbps kRelayDefault = 5'500_kbps;
  static constexpr Kbps kRelayMost = 6'000_kbps;

  Kbps configured;  ///< The bit rate of the active stream configuration.
  bool onRelay = false;
  Kbps relayMax;  ///< The limit that the relay announced; zero when it announced none.

  [[nodiscard]] constexpr Kbps withRelayCap(Kbps rate) const {
    if (!onRelay) return rate;
    return std::min(rate, relayMax == 0_kbps ? kRelayDefault : std::min(relayMax, kRelayMost));
  }
  [[nodiscard]] constexpr Kbps ceiling() const { return withRelayCap(configured); }
};

}  // namespace quorvane::host
