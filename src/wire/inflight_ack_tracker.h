#pragma once

#include <array>
#include <cstdint>

#include "base/time.h"

namespace quorvane::wire {

struct TransportAckData;

/// What one transport acknowledgement settled.
struct AckResult {
  uint64_t ackedBytes = 0;
  uint32_t lostPackets = 0;
  Millis rttSample{0};  ///< Zero when none was taken.
};

/// Remembers sent datagrams by sequence number until each is acknowledged or lost. One thread at a time.
class MacInflightAckTracker {
 public:
  void onPacketSent(uint32_t seq, uint32_t bytes, Instant now);
  /// `rtt` is the caller's present estimate, which sets how long a gap may stay open.
  AckResult onTransportAck(const TransportAckData& tack, Instant now, Millis rtt);
  void reset() { *this = {}; }

  [[nodiscard]] uint64_t bytesInFlight() const { return bytesInFlight_; }

 private:
  static constexpr uint32_t kRingSize = 2048;

  struct Slot {
    uint32_t seq = 0;
    uint32_t bytes = 0;
    Instant sentAt;
    bool active = false;
  };

  void release(Slot& slot);

  std::array<Slot, kRingSize> ring_{};
  uint64_t bytesInFlight_ = 0;
  uint32_t oldestUnackedSeq_ = 0;
};

}  // namespace quorvane::wire
