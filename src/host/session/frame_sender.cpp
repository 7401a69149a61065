/*
 * Takes each encoded frame through admission, cutting, pacing and sending, and caches it once it
 * is wholly sent. Terms such as route, parities and deadline are fixed once per frame, so a change
 * of route takes effect with the next one. A frame that is refused or cut short leads to a
 * keyframe request. Retransmission works from the cache alone, beside this path.
 */
#include "host/session/frame_sender.h"

#include "base/text.h"

namespace quorvane::host {
namespace {

using wire::PacketType;

// Staleness is measured from the capture time, while the two allowances below run from the moment
// the frame reaches the sender.
constexpr Micros kStaleAfter = 120ms;
constexpr Micros kFrameAllowance = 150ms;
constexpr Micros kKeyframeAllowance = 250ms;

constexpr int kMostRelayParities = 2;
constexpr int kMostKeyframeParities = 3;

// At level 2 a keyframe gets 3 parities per group on a direct route and 2 on a relay. Level 0
// stays 0 even for keyframes, so an open breaker stops parities altogether.
int paritiesPerGroup(int fecLevel, const ViewerRoute& route, bool keyframe) {
  if (fecLevel == 0) return 0;
  if (route.onRelay()) return std::min(fecLevel, kMostRelayParities);
  return keyframe ? std::min(fecLevel + 1, kMostKeyframeParities) : fecLevel;
}

}  // namespace

void FrameSender::sendEncodedFrame(const EncodedMacFrame& encoded) {
  const auto route = links_.channel.route();
  const Instant now = links_.clock.now();
  if (!route || !admit(encoded, *route, now)) return;

  const SendPlan plan = links_.rate.plan(now);
  const Passage passage{.route = *route,
                        .keyframe = encoded.keyframe,
                        .paritiesPerGroup = paritiesPerGroup(plan.fecLevel, *route, encoded.keyframe),
                        .pacingTarget = plan.pacingTarget,
                        .deadline = now + (encoded.keyframe ? kKeyframeAllowance : kFrameAllowance)};

  // The id is taken only after admission, so a refused frame leaves no gap in the numbering.
  auto frame = std::make_shared<const FragmentedFrame>(encoded, links_.nextFrameId++, now);
  if (sendWhole(*frame, passage)) {
    cache_.add(std::move(frame));
  } else {
    // This frame has used up its id but is not cached, so its fragments cannot be sent again.
    links_.requestKeyframe();
  }
}

// A frame dropped here takes no id, so the viewer cannot tell that a reference is missing. The frames
// that build on it are therefore dropped too.
bool FrameSender::admit(const EncodedMacFrame& encoded, const ViewerRoute& route, Instant now) {
  // A keyframe refers to no earlier frame, so it ends the wait. If it proves too large, the wait
  // begins again below.
  if (encoded.keyframe) awaitingKeyframe_ = false;
  if (awaitingKeyframe_) return false;

  // Keyframes are exempt, because only a keyframe can end the wait that a refusal starts.
  const bool stale = !route.isLan() && !encoded.keyframe && encoded.timestamp + kStaleAfter < now;
  if (!stale && FragmentedFrame::fits(encoded)) return true;

  awaitingKeyframe_ = true;
  links_.requestKeyframe();
  return false;
}

bool FrameSender::sendWhole(const FragmentedFrame& frame, const Passage& passage) {
  size_t group = 0;
  for (size_t index = 0; index < frame.fragmentCount(); ++index) {
    if (isOverdue(passage)) {
      links_.log("TX/DeadlineAbort",
                 concat("WAN ", passage.keyframe ? "IDR" : "P-frame", " exceeded deadline at frag ", index,
                        "/", frame.fragmentCount(), " -> aborted & requested IDR"));
      return false;
    }
    if (index > 0) pace(frame.payload(index), passage);
    transmit(frame.header(PacketType::VideoFragment, index), frame.payload(index), passage);
    // With 30 fragments, parities follow indexes 11, 23 and 29, as groups 0, 1 and 2. The deadline
    // can also end the frame among the parities.
    if (frame.endsGroup(index) && !sendParities(frame, group++, passage)) return false;
  }
  return true;
}

bool FrameSender::sendParities(const FragmentedFrame& frame, size_t group, const Passage& passage) {
  for (const Bytes& parity : frame.buildParities(group, passage.paritiesPerGroup)) {
    if (isOverdue(passage)) return false;
    pace(parity, passage);
    transmit(frame.header(PacketType::FecParity, group), parity, passage);
  }
  return true;
}

// The clock is read afresh on each call, since pacing sleeps between packets. A LAN frame is never
// overdue.
bool FrameSender::isOverdue(const Passage& passage) const {
  return !passage.route.isLan() && links_.clock.now() > passage.deadline;
}

// The wait comes before sealing, so that audio sent meanwhile does not overtake a sequence number.
void FrameSender::pace(ByteView payload, const Passage& passage) {
  if (passage.route.isLan()) return;
  const Micros wait = pacer_.waitBeforeSend(links_.clock.now(), passage.deadline);
  if (wait > 0us) links_.clock.sleepFor(wait);
  // The time is read again because the sleep has moved it on. The size includes the channel's
  // overhead, as in the report that `transmit` makes to the rate governor.
  pacer_.onSend(ViewerChannel::kOverhead + payload.size(), passage.pacingTarget, passage.route.onRelay(),
                links_.clock.now());
}

void FrameSender::transmit(const wire::PacketHeader& header, ByteView payload, const Passage& passage) {
  const auto seq = links_.channel.send(header, payload, passage.route.address);
  if (seq && !passage.route.isLan())
    links_.rate.onPacketSent(*seq, ViewerChannel::kOverhead + payload.size(), links_.clock.now());
}

// Touches neither `pacer_` nor `awaitingKeyframe_`, which belong to the encoder's output thread.
// The indexes come from the viewer, so those past the end of the frame are skipped.
void FrameSender::retransmit(const wire::NackData& nack, const platform::SocketAddress& to) {
  const auto frame = cache_.find(nack.frameId);
  if (!frame) return;
  for (const uint16_t index : nack.missing) {
    if (index < frame->fragmentCount())
      links_.channel.send(frame->header(PacketType::VideoFragment, index), frame->payload(index), to);
  }
}

}  // namespace quorvane::host
