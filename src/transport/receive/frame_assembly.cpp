/*
 * Collects one frame's fragments into numbered slots and fills gaps from parity, group by group.
 * Each new fragment or parity leads to a recovery attempt on its own group, so losses can be
 * repaired in whichever order the packets come. The count of filled slots decides when the frame
 * is whole, and only then may its reference be read or its picture data joined. Until then the
 * empty slots show what to ask for again, or what to count as lost when the frame is given up.
 */
#include "transport/receive/frame_assembly.h"

#include "transport/receive/link_state.h"
#include "wire/feedback_records.h"

namespace quorvane::transport {
namespace {

using wire::RsFec;
using wire::ShardSlot;
using wire::VideoSubHeader;

/// From this size on, a protected frame's parities get the first chance to fill a gap.
constexpr size_t kLargeFrameFragments = 16;
constexpr int kMaxNacksPerFrame = 2;

// A resend needs a round trip to arrive, so asking sooner would only duplicate it: 100 ms of round
// trip gives 120 ms, and 10 ms gives the floor of 50 ms.
Millis nackInterval(Millis rtt) {
  return std::max(rtt + 20ms, 50ms);
}

void recordMissingFragBurst(std::span<const ShardSlot> slots, FrameCounters& counters) {
  int64_t run = 0;
  for (const ShardSlot& slot : slots) {
    if (slot) {
      counters.addLossBurst(std::exchange(run, 0));
    } else {
      ++run;
    }
  }
  // A run that reaches the last slot has no fragment after it to close it.
  counters.addLossBurst(run);
}

/// Fills all of the group's empty slots, or none.
bool rebuild(std::span<ShardSlot> group, const wire::ParityTable& parities) {
  if (RsFec::recoverBlock(group, parities) > 0) return true;

  // A plain XOR parity is kept under index 0 and can restore one fragment only; a Reed-Solomon
  // parity there must not be read as one.
  const auto single = parities.find(0);
  if (single == parities.end() || RsFec::isRsPacket(single->second)) return false;
  ShardSlot shard = RsFec::recoverXorSingle(group, single->second);
  if (!shard) return false;
  *std::find(group.begin(), group.end(), std::nullopt) = std::move(shard);
  return true;
}

DecodeFrameContext contextOf(ByteView frag0, const VideoSubHeader& sub, Instant firstRx, Instant now) {
  DecodeFrameContext context{.enqueueUs = toTimestampUs(now),
                             .hasTiming = sub.has(VideoSubHeader::kHasTiming),
                             .rxNetMs = toMilliseconds(now - firstRx)};
  if (!context.hasTiming) return context;
  if (const auto timing = wire::FrameTimingExt::parse(frag0.subspan(VideoSubHeader::kSize))) {
    context.hostCapMs = toMilliseconds(timing->capture);
    context.hostEncMs = toMilliseconds(timing->encode);
    context.hostPacerMs = toMilliseconds(timing->pacer);
  }
  return context;
}

}  // namespace

FrameAssembly::FrameAssembly(const wire::PacketHeader& header, const VideoSubHeader& sub, Instant now)
    : frameId_(header.frameId),
      sub_(sub),
      timestampUs_(header.timestampUs),
      firstRx_(now),
      frags_(header.fragCount) {}

void FrameAssembly::addFragment(size_t index, ByteView payload, FrameCounters& counters) {
  // A duplicate, or a resend of a fragment already rebuilt, must not raise the count, or the frame
  // would pass for whole with slots still empty.
  if (index >= frags_.size() || frags_[index]) return;
  frags_[index] = toBytes(payload);
  ++receivedCount_;
  ++counters.fragsReceived;
  highestFragIdx_ = std::max(highestFragIdx_.value_or(0), index);
  tryRecover(index / groupSize(), counters);
}

void FrameAssembly::addParity(size_t group, ByteView parity, FrameCounters& counters) {
  // Keeps the span taken in `tryRecover` inside the frame.
  if (group * groupSize() >= frags_.size()) return;
  fecParities_[group][RsFec::parityIndex(parity)] = toBytes(parity);
  tryRecover(group, counters);
}

void FrameAssembly::tryRecover(size_t group, FrameCounters& counters) {
  const auto parities = fecParities_.find(group);
  if (parities == fecParities_.end()) return;

  const size_t first = group * groupSize();
  const auto slots = std::span(frags_).subspan(first, std::min(groupSize(), frags_.size() - first));
  // Counted apart and before rebuilding, which fills the very slots being counted. A failed
  // attempt adds nothing, so `countMissing` can later count those gaps once.
  FrameCounters lost;
  recordMissingFragBurst(slots, lost);
  if (lost.missingFrags > 0 && !rebuild(slots, parities->second)) return;

  // Reached also when nothing was missing: the parities of a full group have no further use.
  fecParities_.erase(parities);
  receivedCount_ += static_cast<size_t>(lost.missingFrags);
  counters.fecRecovered += lost.missingFrags;
  counters.missingFrags += lost.missingFrags;
  counters.maxLossBurst = std::max(counters.maxLossBurst, lost.maxLossBurst);
}

bool FrameAssembly::opensGap(size_t index) const {
  if (sub_.fecGroupSize != 0 && frags_.size() >= kLargeFrameFragments) return false;
  // Asked before the fragment is added, since adding it moves the highest index. After 3, index 5
  // opens a gap and 4 does not; the first arrival never does.
  return highestFragIdx_ && *highestFragIdx_ + 1 < index;
}

std::vector<uint16_t> FrameAssembly::takeNack(size_t limit, Millis rtt, Instant now) {
  if (nackCount_ >= kMaxNacksPerFrame || !hasElapsed(nackInterval(rtt), lastNack_, now)) return {};

  std::vector<uint16_t> missing;
  const size_t end = std::min(limit, frags_.size());
  for (size_t index = 0; index < end && missing.size() < wire::NackData::kMaxIndices; ++index) {
    if (!frags_[index]) missing.push_back(static_cast<uint16_t>(index));
  }
  // An empty answer uses up neither an attempt nor the waiting time.
  if (!missing.empty()) {
    lastNack_ = now;
    ++nackCount_;
  }
  return missing;
}

void FrameAssembly::countMissing(FrameCounters& counters) const {
  recordMissingFragBurst(frags_, counters);
}

std::optional<uint32_t> FrameAssembly::reference() const {
  return wire::parseFrag0LtrRefFrameId(*frags_.front());
}

std::optional<DecodableFrame> FrameAssembly::build(Instant now) const {
  // Only fragment 0's own flags tell which extensions it carries.
  const Bytes& frag0 = *frags_.front();
  const auto sub0 = VideoSubHeader::parse(frag0);
  if (!sub0) return std::nullopt;

  Bytes annexB;
  annexB.reserve(frags_.size() * frag0.size());
  // Fragment 0 may carry extensions before its picture data; the others have just the sub-header
  // to skip.
  size_t offset = sub0->frag0DataOffset();
  for (const ShardSlot& fragment : frags_) {
    if (fragment->size() <= offset) return std::nullopt;
    annexB.insert(annexB.end(), fragment->begin() + static_cast<ptrdiff_t>(offset), fragment->end());
    offset = VideoSubHeader::kSize;
  }
  return DecodableFrame{.codec = static_cast<uint8_t>(sub_.codec),
                        .annexB = std::move(annexB),
                        .timestampUs = timestampUs_,
                        .nativeHdr10 = sub_.has(VideoSubHeader::kHdr10),
                        .context = contextOf(frag0, *sub0, firstRx_, now)};
}

}  // namespace quorvane::transport
