#pragma once

#include "transport/receive/frame_assembly.h"
#include "transport/receive/reference_chain.h"
#include "transport/receive/video_progress.h"

namespace quorvane::transport {

/// Turns fragments and parities into frames, and hands on, in order, only those that the decoder can
/// make a clean picture of. Session thread only.
class FrameReassembler {
 public:
  FrameReassembler(const LinkState& link, ReferenceChain& chain, VideoProgress& progress,
                   PacketSender& sender, FrameSink& sink);

  /// Whether the frame has been delivered or passed over already.
  [[nodiscard]] bool isStale(uint32_t frameId) const { return frameId <= lastDeliveredFrameId_; }
  [[nodiscard]] bool hasPendingFrames() const { return !assemblies_.empty(); }

  /// A well-formed fragment of a frame that is not stale.
  void onFragment(const wire::PacketHeader& header, const wire::VideoSubHeader& sub, ByteView payload,
                  Instant now);
  void onParity(const wire::PacketHeader& header, ByteView parity, Instant now);
  /// Asks again for what is late, and gives up on what is too late.
  void sweep(Instant now);

  /// Drops the partial frames, which breaks the chain.
  void flush();
  /// The host starts a new stream, perhaps with new frame ids.
  void restart();

  [[nodiscard]] FrameCounters takeCounters() { return std::exchange(counters_, {}); }

 private:
  using Assemblies = std::map<uint32_t, FrameAssembly>;

  /// Tells the sink that a frame whose first fragment came at `now` will soon be whole.
  void expectWhole(const FrameAssembly& frame, Instant now);
  void sendNackIfNeeded(FrameAssembly& frame, size_t limit, Instant now);
  void finish(Assemblies::iterator whole, Instant now);
  void completeFrame(const FrameAssembly& frame, Instant now);
  void countSkippedFrames(uint32_t frameId);
  void deliver(const FrameAssembly& frame, Instant now);
  void breakChain(Instant now);

  const LinkState& link_;
  ReferenceChain& chain_;
  VideoProgress& progress_;
  PacketSender& sender_;
  FrameSink& sink_;
  Assemblies assemblies_;
  Micros typicalArrival_{};  ///< From a frame's first fragment to its last, smoothed.
  uint32_t lastDeliveredFrameId_ = 0;
  FrameCounters counters_;
};

}  // namespace quorvane::transport
