#include "service/relay/source_budget.h"

namespace quorvane::service {

bool SourceBudget::allows(const RelayIp& source, Instant now) const {
  const auto found = full_.find(source);
  // The source has spent its burst when its balance reaches back further than the burst refills.
  return found == full_.end() || found->second - now + refill_ <= burst_ * refill_;
}

void SourceBudget::spend(const RelayIp& source, Instant now) {
  while (!bySoonest_.empty() && bySoonest_.begin()->first <= now) {
    full_.erase(bySoonest_.begin()->second);
    bySoonest_.erase(bySoonest_.begin());
  }
  auto found = full_.find(source);
  if (found == full_.end()) {
    if (full_.size() == kMaxSources) {
      full_.erase(bySoonest_.begin()->second);
      bySoonest_.erase(bySoonest_.begin());
    }
    found = full_.emplace(source, now).first;
  } else {
    bySoonest_.erase({found->second, source});
  }
  found->second += refill_;
  bySoonest_.emplace(found->second, source);
}

}  // namespace quorvane::service
