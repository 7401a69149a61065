#include "service/relay/source_budget.h"

namespace quorvane::service {

bool SourceBudget::spend(const RelayIp& source, Instant now) {
  if (spent_.size() > kForgetAbove) {
    std::erase_if(spent_, [now](const auto& entry) { return entry.second.full <= now; });
  }
  Instant& full = spent_.try_emplace(source, Account{now}).first->second.full;
  full = std::max(full, now);
  // The source has spent its burst when its balance reaches back further than the burst refills.
  if (full - now + refill_ > burst_ * refill_) return false;
  full += refill_;
  return true;
}

}  // namespace quorvane::service
