#pragma once

#include <cstdint>
#include <optional>

namespace quorvane::host {

/// Decides when a stream follows its viewer to another address: to wherever the newest sealed packet,
/// by its sequence number, came from. A packet that was overtaken may have travelled on a path that the
/// viewer has left; one captured on the way and sent on from elsewhere holds the stream only until the
/// viewer's next packet wins it back. Anyone who has seen the token can forge a punch answer, so that
/// sets the address only until the first sealed packet. One thread.
class StreamAddress {
 public:
  /// Whether the stream goes where this opened packet came from.
  [[nodiscard]] bool followsSealed(uint32_t seq);
  [[nodiscard]] bool followsPunchAnswer() const { return !newestSeq_.has_value(); }

 private:
  std::optional<uint32_t> newestSeq_;
};

}  // namespace quorvane::host
