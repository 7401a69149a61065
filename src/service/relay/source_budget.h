#pragma once

#include <array>
#include <cstdint>
#include <map>

#include "base/time.h"

namespace quorvane::service {

/// An IP address; IPv4 in its IPv6-mapped form.
using RelayIp = std::array<uint8_t, 16>;

[[nodiscard]] inline bool isIpv4(const RelayIp& ip) {
  constexpr RelayIp kMappedPrefix = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF};
  return std::equal(ip.begin(), ip.begin() + 12, kMappedPrefix.begin());
}

/// Lets each source do a thing `burst` times at once, and once every `refill` after that. Used from
/// one thread at a time.
class SourceBudget {
 public:
  SourceBudget(int burst, Micros refill) : burst_(burst), refill_(refill) {}

  /// Whether `source` may, counting this time.
  [[nodiscard]] bool spend(const RelayIp& source, Instant now);

 private:
  struct Account {
    Instant full;  ///< When the source has its whole burst again.
  };

  /// Sources that have their whole burst again need no entry.
  static constexpr size_t kForgetAbove = 4096;

  int burst_;
  Micros refill_;
  std::map<RelayIp, Account> spent_;
};

}  // namespace quorvane::service
