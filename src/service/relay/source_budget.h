#pragma once

#include <map>
#include <set>

#include "base/time.h"
#include "service/common/source_key.h"

namespace quorvane::service {

/// Lets each source do a thing `burst` times at once, and once every `refill` after that. Keeps at
/// most `kMaxSources`: past that, the source closest to its whole burst again is forgotten first. Used
/// from one thread at a time.
class SourceBudget {
 public:
  static constexpr size_t kMaxSources = 4096;

  SourceBudget(int burst, Micros refill) : burst_(burst), refill_(refill) {}

  /// Whether `source` has any of its burst left.
  [[nodiscard]] bool allows(const RelayIp& source, Instant now) const;
  /// Counts one time against `source`.
  void spend(const RelayIp& source, Instant now);

 private:
  /// When each source has its whole burst again; those that have it need no entry.
  std::map<RelayIp, Instant> full_;
  /// The same, soonest first.
  std::set<std::pair<Instant, RelayIp>> bySoonest_;

  int burst_;
  Micros refill_;
};

}  // namespace quorvane::service
