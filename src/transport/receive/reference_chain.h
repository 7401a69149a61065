#pragma once

#include <deque>

#include "transport/receive/link_state.h"
#include "transport/receive/packet_sender.h"

namespace quorvane::transport {

/// Knows which frames the decoder holds and whether the next one can build on them, and asks the host
/// to repair the chain: first cheaply, from a frame that is still good, then with a keyframe.
/// Session thread only.
class ReferenceChain {
 public:
  ReferenceChain(const LinkState& link, PacketSender& sender) : link_(link), sender_(sender) {}

  /// While this holds, only a keyframe or a usable recovery frame may be decoded.
  [[nodiscard]] bool awaitingKeyframe() const { return awaitingKeyframe_; }
  /// Whether a recovery frame can build on `reference`; without one it means the last good frame.
  [[nodiscard]] bool holds(std::optional<uint32_t> reference) const;
  /// Counts the frames that started the chain afresh.
  [[nodiscard]] int64_t repairs() const { return repairs_; }

  /// A frame will never reach the decoder.
  void markBroken() { awaitingKeyframe_ = true; }
  /// The decoder has lost its frames, or the stream starts over.
  void forget();
  void markRepaired();
  void recordDecodedGoodFrame(uint32_t frameId, bool isKeyframe);

  /// At a pace that suits the round-trip time. False when it is too soon.
  bool requestKeyframeThrottled(Instant now);
  void requestKeyframeNow(Instant now);
  /// The host's recovery frame was of no use, so only a keyframe will do.
  void rejectRecoveryFrame(Instant now);

 private:
  const LinkState& link_;
  PacketSender& sender_;
  bool awaitingKeyframe_ = true;
  bool refRecoveryRequested_ = false;
  int64_t repairs_ = 0;
  std::deque<uint32_t> goodFrameIds_;  ///< Since the last keyframe, oldest first.
  std::optional<Instant> lastRequest_;
};

}  // namespace quorvane::transport
