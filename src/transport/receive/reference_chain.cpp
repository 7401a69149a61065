#include "transport/receive/reference_chain.h"

namespace quorvane::transport {
namespace {

constexpr size_t kGoodFramesKept = 64;

Millis recoveryInterval(Millis rtt) {
  return std::max(rtt + 120ms, 220ms);
}

Millis keyframeInterval(Millis rtt) {
  return std::clamp((22 * rtt + 5ms) / 10, 1000ms, 4000ms);
}

}  // namespace

bool ReferenceChain::holds(std::optional<uint32_t> reference) const {
  if (!reference) return !goodFrameIds_.empty();
  return std::find(goodFrameIds_.begin(), goodFrameIds_.end(), *reference) != goodFrameIds_.end();
}

void ReferenceChain::forget() {
  awaitingKeyframe_ = true;
  refRecoveryRequested_ = false;
  goodFrameIds_.clear();
}

void ReferenceChain::markRepaired() {
  awaitingKeyframe_ = false;
  ++repairs_;
}

void ReferenceChain::recordDecodedGoodFrame(uint32_t frameId, bool isKeyframe) {
  if (isKeyframe) goodFrameIds_.clear();
  goodFrameIds_.push_back(frameId);
  if (goodFrameIds_.size() > kGoodFramesKept) goodFrameIds_.pop_front();
  refRecoveryRequested_ = false;
}

bool ReferenceChain::requestKeyframeThrottled(Instant now) {
  const bool tryRecoveryFirst = !goodFrameIds_.empty() && !refRecoveryRequested_;
  const Millis interval = tryRecoveryFirst ? recoveryInterval(link_.rtt) : keyframeInterval(link_.rtt);
  if (!hasElapsed(interval, lastRequest_, now)) return false;

  if (tryRecoveryFirst) {
    lastRequest_ = now;
    refRecoveryRequested_ = true;
    sender_.sendControlPacket(wire::PacketType::RefRecoveryRequest, wire::u32Payload(goodFrameIds_.back()));
  } else {
    requestKeyframeNow(now);
  }
  return true;
}

void ReferenceChain::requestKeyframeNow(Instant now) {
  lastRequest_ = now;
  sender_.sendControlPacket(wire::PacketType::KeyframeRequest, {});
}

void ReferenceChain::rejectRecoveryFrame(Instant now) {
  awaitingKeyframe_ = true;
  refRecoveryRequested_ = true;
  requestKeyframeNow(now);
}

}  // namespace quorvane::transport
