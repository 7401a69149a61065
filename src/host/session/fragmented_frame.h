#pragma once

#include <vector>

#include "host/media/video_encoder.h"
#include "wire/packet_header.h"

namespace quorvane::host {

/// An access unit cut into the payloads of its video fragments, which lie end to end in one buffer.
/// It never changes, so the sender and the retransmission cache share it between threads.
class FragmentedFrame {
 public:
  static constexpr size_t kFecGroupSize = 12;

  /// Whether a header can count the frame's fragments.
  [[nodiscard]] static bool fits(const EncodedMacFrame& frame);

  /// `now` is when the frame reached the sender.
  FragmentedFrame(const EncodedMacFrame& frame, uint32_t id, Instant now);

  [[nodiscard]] uint32_t id() const { return id_; }
  [[nodiscard]] size_t fragmentCount() const { return count_; }
  [[nodiscard]] ByteView payload(size_t index) const;
  /// For a fragment and its index, or for a parity and the index of its group.
  [[nodiscard]] wire::PacketHeader header(wire::PacketType type, size_t index) const;

  [[nodiscard]] bool endsGroup(size_t index) const {
    return (index + 1) % kFecGroupSize == 0 || index + 1 == count_;
  }
  [[nodiscard]] std::vector<Bytes> buildParities(size_t group, int parityCount) const;

 private:
  uint32_t id_;
  Instant captured_;
  size_t count_;
  Bytes payloads_;
};

}  // namespace quorvane::host
