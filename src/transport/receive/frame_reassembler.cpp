#include "transport/receive/frame_reassembler.h"

#include "base/wake_ahead.h"
#include "wire/feedback_records.h"

namespace quorvane::transport {
namespace {

constexpr size_t kMaxPendingFrames = 16;
/// A gap that shows sooner than this is more likely reordering than loss.
constexpr Micros kEarlyNackAge = 15ms;
/// One long outage must not swamp the loss figure.
constexpr uint32_t kMaxCountedFrameGap = 30;

Millis dropAfter(Millis rtt) {
  return std::clamp(2 * rtt + 80ms, 160ms, 650ms);
}

Millis nackAfter(Millis rtt) {
  return std::clamp(rtt / 2, 30ms, 180ms);
}

/// A deeper queue would only add latency. A relay delivers in bursts, so it is given more room.
int decodeQueueLimit(int pathScore) {
  return pathScore < kPublicScore ? 8 : 4;
}

}  // namespace

FrameReassembler::FrameReassembler(const LinkState& link, ReferenceChain& chain, VideoProgress& progress,
                                   PacketSender& sender, FrameSink& sink)
    : link_(link), chain_(chain), progress_(progress), sender_(sender), sink_(sink) {}

void FrameReassembler::onFragment(const wire::PacketHeader& header, const wire::VideoSubHeader& sub,
                                  ByteView payload, Instant now) {
  const auto [entry, opened] = assemblies_.try_emplace(header.frameId, header, sub, now);
  FrameAssembly& frame = entry->second;
  if (opened) expectWhole(frame, now);
  const bool gap = frame.opensGap(header.fragIdx);
  frame.addFragment(header.fragIdx, payload, counters_);

  if (frame.isComplete()) {
    finish(entry, now);
  } else if (gap && !frame.wasNacked() && frame.age(now) > kEarlyNackAge) {
    sendNackIfNeeded(frame, header.fragIdx, now);
  }
}

void FrameReassembler::onParity(const wire::PacketHeader& header, ByteView parity, Instant now) {
  const auto entry = assemblies_.find(header.frameId);
  if (entry == assemblies_.end()) return;
  entry->second.addParity(header.fragIdx, parity, counters_);
  if (entry->second.isComplete()) finish(entry, now);
}

void FrameReassembler::sweep(Instant now) {
  for (auto entry = assemblies_.begin(); entry != assemblies_.end();) {
    FrameAssembly& frame = entry->second;
    if (frame.age(now) > dropAfter(link_.rtt) || assemblies_.size() > kMaxPendingFrames) {
      frame.countMissing(counters_);
      ++counters_.droppedFrames;
      entry = assemblies_.erase(entry);
      breakChain(now);
    } else {
      if (frame.age(now) > nackAfter(link_.rtt)) sendNackIfNeeded(frame, frame.fragCount(), now);
      ++entry;
    }
  }
}

void FrameReassembler::flush() {
  assemblies_.clear();
  chain_.markBroken();
}

void FrameReassembler::restart() {
  assemblies_.clear();
  lastDeliveredFrameId_ = 0;
  chain_.forget();
}

// Where frames take long to arrive, a thread's wake is small beside that, and the moment a frame is
// whole too uncertain to be waited for by polling. A frame that will not be decoded is not expected.
void FrameReassembler::expectWhole(const FrameAssembly& frame, Instant now) {
  constexpr Micros kLongestArrival = 2ms;
  const bool decodable = !chain_.awaitingKeyframe() || frame.isKeyframe() || frame.isRecoveryFrame();
  if (typicalArrival_ > kLongestArrival || !decodable) return;
  const WakeAhead::Window whole = WakeAhead::around(now, typicalArrival_);
  sink_.expectFrame(whole.from, whole.until);
}

void FrameReassembler::sendNackIfNeeded(FrameAssembly& frame, size_t limit, Instant now) {
  const std::vector<uint16_t> missing = frame.takeNack(limit, link_.rtt, now);
  if (missing.empty()) return;
  sender_.sendControlPacket(wire::PacketType::Nack, wire::buildNackPayload(frame.frameId(), missing));
}

void FrameReassembler::finish(Assemblies::iterator whole, Instant now) {
  typicalArrival_ = WakeAhead::smoothed(typicalArrival_, whole->second.age(now));
  completeFrame(whole->second, now);
  assemblies_.erase(whole);

  // An overtaken frame can only do harm: completed, it would come out of order, and left to expire,
  // it would freeze a picture that has recovered.
  while (!assemblies_.empty() && isStale(assemblies_.begin()->first)) {
    assemblies_.begin()->second.countMissing(counters_);
    assemblies_.erase(assemblies_.begin());
  }
}

void FrameReassembler::completeFrame(const FrameAssembly& frame, Instant now) {
  const bool repairsChain =
      frame.isKeyframe() || (frame.isRecoveryFrame() && chain_.holds(frame.reference()));
  if (frame.isRecoveryFrame() && !repairsChain) {
    lastDeliveredFrameId_ = frame.frameId();
    chain_.rejectRecoveryFrame(now);
    return;
  }

  countSkippedFrames(frame.frameId());
  if (repairsChain) chain_.markRepaired();

  if (chain_.awaitingKeyframe()) {
    lastDeliveredFrameId_ = frame.frameId();
    chain_.requestKeyframeThrottled(now);
  } else {
    deliver(frame, now);
  }
}

void FrameReassembler::countSkippedFrames(uint32_t frameId) {
  if (lastDeliveredFrameId_ == 0) return;
  const uint32_t skipped = std::min(frameId - lastDeliveredFrameId_ - 1, kMaxCountedFrameGap);
  if (skipped == 0) return;
  counters_.droppedFrames += skipped;
  counters_.addLossBurst(skipped);
  chain_.markBroken();
}

void FrameReassembler::deliver(const FrameAssembly& frame, Instant now) {
  std::optional<DecodableFrame> decodable = frame.build(now);
  if (!decodable) return breakChain(now);
  if (!frame.isKeyframe() && sink_.pendingDecodeCount() >= decodeQueueLimit(link_.pathScore)) {
    ++counters_.droppedFrames;
    return breakChain(now);
  }

  sink_.submit(std::move(*decodable));
  // Not before: the host must never be told to build on a frame that the decoder did not get.
  chain_.recordDecodedGoodFrame(frame.frameId(), frame.isKeyframe());
  lastDeliveredFrameId_ = frame.frameId();
  ++counters_.completedFrames;
  ++progress_.framesDelivered;
  ++progress_.framesSinceConfigAck;
  progress_.lastFrame = now;
  if (!progress_.firstFrame) progress_.firstFrame = now;
}

void FrameReassembler::breakChain(Instant now) {
  chain_.markBroken();
  chain_.requestKeyframeThrottled(now);
}

}  // namespace quorvane::transport
