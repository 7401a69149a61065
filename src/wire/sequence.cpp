#include "wire/sequence.h"

#include <algorithm>
#include <utility>

namespace quorvane::wire {
namespace {

constexpr uint64_t kEpoch = uint64_t{1} << 32;

}  // namespace

uint32_t SendCounter::takePlain() {
  return std::exchange(next_, next_ == UINT32_MAX ? 1 : next_ + 1);
}

uint64_t SendCounter::takeSealed() {
  const uint64_t sameEpoch = lastSealed_ / kEpoch * kEpoch + takePlain();
  lastSealed_ = sameEpoch > lastSealed_ ? sameEpoch : sameEpoch + kEpoch;
  return lastSealed_;
}

uint64_t ReplayWindow::extend(uint32_t seq) const {
  const uint64_t sameEpoch = highest_ / kEpoch * kEpoch + seq;
  if (sameEpoch + kEpoch / 2 < highest_) return sameEpoch + kEpoch;
  if (sameEpoch > highest_ + kEpoch / 2 && sameEpoch >= kEpoch) return sameEpoch - kEpoch;
  return sameEpoch;
}

bool ReplayWindow::isFresh(uint64_t extended) const {
  return extended > highest_ || (highest_ - extended < kSize && !accepted_[highest_ - extended]);
}

void ReplayWindow::accept(uint64_t extended) {
  if (extended > highest_) {
    accepted_ <<= std::min<uint64_t>(extended - highest_, kSize);
    highest_ = extended;
  }
  if (highest_ - extended < kSize) accepted_.set(highest_ - extended);
}

}  // namespace quorvane::wire
