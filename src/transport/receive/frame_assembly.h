#pragma once

#include "transport/receive/frame_counters.h"
#include "transport/receive/frame_sink.h"
#include "wire/packet_header.h"
#include "wire/rs_fec.h"
#include "wire/video_records.h"

namespace quorvane::transport {

/// The fragments and parities of one frame, collected until it is whole. Session thread only.
class FrameAssembly {
 public:
  /// From the first fragment to arrive, which is then added like any other.
  FrameAssembly(const wire::PacketHeader& header, const wire::VideoSubHeader& sub, Instant now);

  /// Both rebuild what the group's parities now allow.
  void addFragment(size_t index, ByteView payload, FrameCounters& counters);
  void addParity(size_t group, ByteView parity, FrameCounters& counters);

  /// Whether a fragment with this index skips some that no parity is likely to bring back.
  [[nodiscard]] bool opensGap(size_t index) const;
  /// The fragments below `limit` to ask for again. None when it is too soon, or has been tried enough.
  [[nodiscard]] std::vector<uint16_t> takeNack(size_t limit, Millis rtt, Instant now);
  /// For a frame that is given up.
  void countMissing(FrameCounters& counters) const;

  [[nodiscard]] uint32_t frameId() const { return frameId_; }
  [[nodiscard]] size_t fragCount() const { return frags_.size(); }
  [[nodiscard]] bool isComplete() const { return receivedCount_ == frags_.size(); }
  [[nodiscard]] bool wasNacked() const { return nackCount_ > 0; }
  [[nodiscard]] Micros age(Instant now) const { return now - firstRx_; }
  [[nodiscard]] bool isKeyframe() const { return sub_.has(wire::VideoSubHeader::kKeyframe); }
  [[nodiscard]] bool isRecoveryFrame() const { return sub_.has(wire::VideoSubHeader::kLtrRecovery); }

  /// The long-term reference that a complete frame names.
  [[nodiscard]] std::optional<uint32_t> reference() const;
  /// A complete frame's bytes and times. Nothing when a fragment carries no picture data.
  [[nodiscard]] std::optional<DecodableFrame> build(Instant now) const;

 private:
  [[nodiscard]] size_t groupSize() const {
    return sub_.fecGroupSize != 0 ? sub_.fecGroupSize : frags_.size();
  }
  void tryRecover(size_t group, FrameCounters& counters);

  uint32_t frameId_;
  wire::VideoSubHeader sub_;
  uint64_t timestampUs_;
  Instant firstRx_;
  std::vector<wire::ShardSlot> frags_;
  std::map<size_t, wire::ParityTable> fecParities_;  ///< By group, until they have been used.
  size_t receivedCount_ = 0;
  std::optional<size_t> highestFragIdx_;
  std::optional<Instant> lastNack_;
  int nackCount_ = 0;
};

}  // namespace quorvane::transport
