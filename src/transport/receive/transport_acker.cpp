#include "transport/receive/transport_acker.h"

namespace quorvane::transport {
namespace {

using wire::TransportAckData;

constexpr size_t kPacketsPerAck = 16;
constexpr size_t kMissingThatSignalsLoss = 2;
constexpr Micros kMaxQueueDelay = 500ms;
/// The minimum is forgotten this often, so that drift between the clocks does not look like a queue.
constexpr Micros kMinDelayWindow = 30s;

Millis ackInterval(Millis rtt) {
  return std::clamp(rtt / 2, 5ms, 20ms);
}

Millis queueDelayThreshold(const LinkState& link) {
  return !link.p2pMode || isLan(link.pathScore) ? 20ms : 65ms;
}

}  // namespace

void TransportAcker::onPacket(const wire::PacketHeader& header, size_t datagramSize, Instant now,
                              std::optional<Micros> held) {
  bytesSinceAck_ += datagramSize;
  ++packetsSinceAck_;
  trackSequence(header.seq);
  timed_ = timed_ || held.has_value();
  // A pong echoes our own clock, which says nothing of the delay from the host's. Where frames say how
  // long the host held them, a frame whose saying was lost is left out, as its delay would hold that.
  const bool video =
      header.type == wire::PacketType::VideoFragment || header.type == wire::PacketType::FecParity;
  if (header.timestampUs != 0 && header.type != wire::PacketType::Pong && (held || !video || !timed_)) {
    trackDelay(now - fromTimestampUs(header.timestampUs) - held.value_or(Micros{}), now);
  }
}

void TransportAcker::trackSequence(uint32_t seq) {
  if (!highestSeq_) highestSeq_ = seq;
  const int64_t ahead = static_cast<int32_t>(seq - *highestSeq_);
  const auto distance = static_cast<size_t>(std::abs(ahead));

  if (ahead > 0) {
    highestSeq_ = seq;
    history_ <<= distance;
    if (distance > kHistory) return;
    history_.set(distance - 1);
    missingSinceAck_ += distance - 1;
  } else if (ahead < 0 && distance <= kHistory && !history_.test(distance - 1)) {
    history_.set(distance - 1);
    if (missingSinceAck_ > 0) --missingSinceAck_;
  }
}

void TransportAcker::trackDelay(Micros oneWayDelay, Instant now) {
  if (now >= minDelayWindowStart_ + kMinDelayWindow) {
    minDelayWindowStart_ = now;
    minDelay_.reset();
  }
  lastDelay_ = oneWayDelay;
  minDelay_ = std::min(minDelay_.value_or(oneWayDelay), oneWayDelay);
}

std::optional<TransportAckData> TransportAcker::poll(const LinkState& link, int pendingDecodes, Instant now) {
  if (!link.connected || packetsSinceAck_ == 0) return std::nullopt;
  if (packetsSinceAck_ < kPacketsPerAck && now < lastAck_ + ackInterval(link.rtt)) return std::nullopt;

  const Micros queueDelay = std::min(lastDelay_ - minDelay_.value_or(lastDelay_), kMaxQueueDelay);
  TransportAckData ack{.baseSeq = *highestSeq_,
                       .queueDelayUs = static_cast<int32_t>(queueDelay.count()),
                       .rxKiB = std::max<uint16_t>(saturate<uint16_t>((bytesSinceAck_ + 511) / 1024), 1),
                       .flags = TransportAckData::kExtendedMasks};
  for (size_t word = 0; word < ack.masks.size(); ++word) {
    ack.masks[word] =
        static_cast<uint32_t>((history_ >> (32 * word) & decltype(history_)(UINT32_MAX)).to_ulong());
  }
  ack.flags |= std::min(pendingDecodes, TransportAckData::kMaxPendingDecodes)
               << TransportAckData::kPendingDecodeShift;
  if (missingSinceAck_ >= kMissingThatSignalsLoss) ack.flags |= TransportAckData::kSawLoss;
  if (queueDelay > queueDelayThreshold(link)) ack.flags |= TransportAckData::kQueueDelayHigh;

  bytesSinceAck_ = packetsSinceAck_ = missingSinceAck_ = 0;
  lastAck_ = now;
  return ack;
}

}  // namespace quorvane::transport
