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

/// The one rule for where probes go and which paths a session takes, from the first punch to the end.
/// A forced relay sends no probe to the host's own addresses and takes no path but the relay's.
///
/// Once the stream has begun, probes that reach us directly are answered all the same: the host moves
/// its stream only to the address of the newest sealed packet, so an answer from here cannot take the
/// stream off the relay, and a host that probes is told at once that we are still there. While the
/// path is being sought, they are not answered, and the punching ignores them.
struct PathRule {
  bool forceRelay = false;

  /// Whether probes go to the host's own addresses. The relay, when there is one, gets them anyway.
  [[nodiscard]] constexpr bool probesHostAddresses() const { return !forceRelay; }
  /// Whether a path on which the host was heard may carry the session.
  [[nodiscard]] constexpr bool mayTake(int offered) const { return !forceRelay || offered == kRelayScore; }
  /// Whether a running session moves to it: to a better one, or to the relay, once it is forced.
  [[nodiscard]] constexpr bool shouldSwitch(int current, int offered) const {
    if (!mayTake(offered)) return false;
    return forceRelay ? isDirect(current) : offered > current;
  }
};

}  // namespace quorvane::transport
