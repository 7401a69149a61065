#include "wire/inflight_ack_tracker.h"

#include <algorithm>

#include "wire/feedback_records.h"

namespace quorvane::wire {
namespace {

constexpr Millis kMinLossTimeout = 300ms;
constexpr int kLossTimeoutRtts = 4;
constexpr Millis kMaxRttSample = 5s;

}  // namespace

void MacInflightAckTracker::onPacketSent(uint32_t seq, uint32_t bytes, Instant now) {
  if (bytesInFlight_ == 0) oldestUnackedSeq_ = seq;
  Slot& slot = ring_[seq % kRingSize];
  if (slot.active) release(slot);
  slot = {.seq = seq, .bytes = bytes, .sentAt = now, .active = true};
  bytesInFlight_ += bytes;
}

AckResult MacInflightAckTracker::onTransportAck(const TransportAckData& tack, Instant now, Millis rtt) {
  const Millis lossTimeout = std::max(kMinLossTimeout, kLossTimeoutRtts * rtt);
  AckResult result;
  bool anyPending = false;

  uint32_t seq = oldestUnackedSeq_;
  for (uint32_t walked = 0; walked < kRingSize && bytesInFlight_ > 0; ++walked, ++seq) {
    const auto offset = static_cast<int32_t>(tack.baseSeq - seq);
    if (offset < 0) break;

    // Gaps are normal: untracked packets share the counter, and a long outage overwrites slots.
    Slot& slot = ring_[seq % kRingSize];
    if (slot.active && slot.seq == seq) {
      const Micros age = now - slot.sentAt;
      if (tack.isOffsetAcked(offset)) {
        result.ackedBytes += slot.bytes;
        if (offset == 0) result.rttSample = std::clamp(std::chrono::floor<Millis>(age), 0ms, kMaxRttSample);
        release(slot);
      } else if (offset > tack.window() || age > lossTimeout) {
        ++result.lostPackets;
        release(slot);
      } else {
        anyPending = true;
      }
    }
    if (!anyPending) oldestUnackedSeq_ = seq + 1;
  }
  return result;
}

void MacInflightAckTracker::release(Slot& slot) {
  bytesInFlight_ -= slot.bytes;
  slot.active = false;
}

}  // namespace quorvane::wire
