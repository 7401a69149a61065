#pragma once

#include <span>

#include "transport/connect/peer_link.h"
#include "wire/candidate.h"

namespace quorvane::transport {

/// The score of a direct path to this address.
[[nodiscard]] int pathPriorityScore(std::string_view ip);

struct ResolvedCandidate {
  wire::CandidateEndpoint cand;
  platform::SocketAddress addr;
  int score = 0;
};

/// The ways to the host that pairing made known. A LAN session has none.
struct PeerRoutes {
  std::vector<ResolvedCandidate> candidates;  ///< The best first.
  std::optional<platform::SocketAddress> relay;

  /// Leaves out what does not resolve. Port 0 means no relay. It may block on a name server.
  [[nodiscard]] static PeerRoutes resolve(std::span<const wire::CandidateEndpoint> candidates,
                                          std::string_view relayHost, uint16_t relayPort);

  /// The path on which a datagram from this address came.
  [[nodiscard]] Path pathFrom(const platform::SocketAddress& sender) const;
};

/// Whether a running session moves to a path on which the host has just been heard.
[[nodiscard]] constexpr bool shouldSwitchPath(int current, int offered, bool forceRelay) {
  return forceRelay ? offered == kRelayScore && isDirect(current) : offered > current;
}

}  // namespace quorvane::transport
