#pragma once

#include <deque>
#include <optional>

#include "platform/socket_address.h"

namespace quorvane::host {

/// Decides when a stream may follow its viewer to another address. Anyone who has seen the token can
/// forge a punch answer, so that only proposes an address; a sealed packet from it proves it. One thread.
class AddressProposals {
 public:
  void propose(const platform::SocketAddress& address);
  /// Whether this opened packet proves a proposal. One that was overtaken does not: it may have been
  /// travelling on the path that the viewer has just left.
  [[nodiscard]] bool isProvedBy(const platform::SocketAddress& from, uint32_t seq);

  [[nodiscard]] bool hasSeenSealedPacket() const { return newestSeq_.has_value(); }

 private:
  static constexpr size_t kCapacity = 16;

  std::deque<platform::SocketAddress> proposed_;
  std::optional<uint32_t> newestSeq_;
};

}  // namespace quorvane::host
