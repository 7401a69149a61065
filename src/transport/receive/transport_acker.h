#pragma once

#include <bitset>

#include "transport/receive/link_state.h"
#include "wire/feedback_records.h"
#include "wire/packet_header.h"

namespace quorvane::transport {

/// Keeps the fate of the last 128 packets on one path, and the delay that a queue adds to them, for
/// the host's congestion window. A new path gets a new one. Session thread only.
class TransportAcker {
 public:
  explicit TransportAcker(Instant now) : lastAck_(now), minDelayWindowStart_(now) {}

  /// `held` is how long the host held this packet's frame before sending it, where known: it is left
  /// out of the packet's delay, as it is no queue on the path.
  void onPacket(const wire::PacketHeader& header, size_t datagramSize, Instant now,
                std::optional<Micros> held = std::nullopt);
  /// The acknowledgement to send, when one is due.
  [[nodiscard]] std::optional<wire::TransportAckData> poll(const LinkState& link, int pendingDecodes,
                                                           Instant now);

 private:
  static constexpr size_t kHistory = 128;

  void trackSequence(uint32_t seq);
  void trackDelay(Micros oneWayDelay, Instant now);

  std::optional<uint32_t> highestSeq_;
  std::bitset<kHistory> history_;  ///< Bit k - 1 stands for `highestSeq_` - k.
  size_t bytesSinceAck_ = 0;
  size_t packetsSinceAck_ = 0;
  size_t missingSinceAck_ = 0;
  Instant lastAck_;

  // The two clocks are unrelated, so only the distance from the recent minimum means anything.
  Micros lastDelay_{0};
  std::optional<Micros> minDelay_;
  bool timed_ = false;  ///< Frames say how long the host held them.
  Instant minDelayWindowStart_;
};

}  // namespace quorvane::transport
