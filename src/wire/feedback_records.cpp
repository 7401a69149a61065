#include "wire/feedback_records.h"

#include <algorithm>

namespace quorvane::wire {

std::optional<NackData> NackData::parse(ByteView payload) {
  ByteReader in(payload);
  NackData nack{.frameId = in.u32()};
  const size_t count = in.u16();
  if (count == 0 || count > kMaxIndices) return std::nullopt;
  nack.missing.resize(count);
  for (uint16_t& index : nack.missing) index = in.u16();
  return in.ifWhole(std::move(nack));
}

Bytes buildNackPayload(uint32_t frameId, std::span<const uint16_t> missing) {
  missing = missing.first(std::min(missing.size(), NackData::kMaxIndices));
  Bytes bytes(sizeof(frameId) + sizeof(uint16_t) + missing.size_bytes());
  ByteWriter out(bytes);
  out.u32(frameId).u16(static_cast<uint16_t>(missing.size()));
  for (const uint16_t index : missing) out.u16(index);
  return bytes;
}

std::optional<FeedbackData> FeedbackData::parse(ByteView payload) {
  ByteReader in(payload);
  FeedbackData report{.rttMs = in.u16(),
                      .lossPermille = in.u16(),
                      .fps = in.u16(),
                      .fecRecovered = in.u16(),
                      .rxKbps = {in.u32()}};
  if (payload.size() >= kSize) {
    report.owdSlope = std::clamp(in.i32(), -kMaxOwdSlope, kMaxOwdSlope);
    report.maxLossBurst = in.u16();
    report.decodeQueueDepth = in.u16();
  }
  report.lossPermille = std::min(report.lossPermille, kMaxLossPermille);
  return in.ifWhole(report);
}

std::array<uint8_t, FeedbackData::kSize> FeedbackData::serialize() const {
  std::array<uint8_t, kSize> bytes;
  ByteWriter out(bytes);
  out.u16(rttMs).u16(lossPermille).u16(fps).u16(fecRecovered).u32(rxKbps.value);
  out.i32(owdSlope).u16(maxLossBurst).u16(decodeQueueDepth);
  return bytes;
}

std::optional<TransportAckData> TransportAckData::parse(ByteView payload) {
  ByteReader in(payload);
  TransportAckData ack{.baseSeq = in.u32(),
                       .masks = {in.u32()},
                       .queueDelayUs = std::max(in.i32(), 0),
                       .rxKiB = in.u16(),
                       .flags = in.u16()};
  if (payload.size() < kSize) {
    // The flag then promises masks that are not there, and the window would reach past what they say.
    ack.flags &= ~kExtendedMasks;
  } else if (ack.has(kExtendedMasks)) {
    for (uint32_t& mask : std::span(ack.masks).subspan(1)) mask = in.u32();
  }
  return in.ifWhole(ack);
}

std::array<uint8_t, TransportAckData::kSize> TransportAckData::serialize() const {
  std::array<uint8_t, kSize> bytes;
  ByteWriter out(bytes);
  out.u32(baseSeq).u32(masks[0]).i32(queueDelayUs).u16(rxKiB).u16(flags);
  out.u32(masks[1]).u32(masks[2]).u32(masks[3]);
  return bytes;
}

bool TransportAckData::isOffsetAcked(int32_t offset) const {
  if (offset <= 0 || offset > window()) return offset == 0;
  const int32_t bit = offset - 1;
  return (masks[bit / 32] >> (bit % 32) & 1) != 0;
}

}  // namespace quorvane::wire
