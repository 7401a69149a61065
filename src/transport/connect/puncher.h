#pragma once

#include "base/log.h"
#include "transport/connect/nat.h"
#include "transport/connect/peer_routes.h"

namespace quorvane::transport {

/// Finds the best path to a paired host: punches towards its candidates, predicts the ports of a
/// symmetric NAT and falls back on the relay. The path is left in the link. Used from one thread.
class Puncher {
 public:
  struct Conditions {
    NatProfile ownNat;
    NatProfile hostNat;
    bool hasPublicAddress = false;  ///< Some STUN server answered us.
  };

  struct Reports {
    LogSink log;
    std::function<void(std::string)> status;
  };

  enum class Progress { Searching, Found, TimedOut };

  Puncher(PeerLink& link, const PeerRoutes& routes, Conditions conditions, Reports reports, Instant now);

  /// Sends what is due.
  [[nodiscard]] Progress advance(bool forceRelay, Instant now);
  void onDatagram(ByteSpan datagram, const platform::SocketAddress& from, Instant now);

 private:
  [[nodiscard]] bool hasPath() const { return bestScore_ != 0; }
  [[nodiscard]] bool bothNatsRandom() const;
  [[nodiscard]] Micros relayDelay() const;
  [[nodiscard]] bool isFromHost(const wire::PacketHeader& header, ByteSpan datagram);

  void sendRound(Instant now);
  void punchCandidates(ByteView probe) const;
  void contactRelay(ByteView probe);
  void select(const Path& path, Instant now);

  PeerLink& link_;
  const PeerRoutes& routes_;
  const Conditions conditions_;
  const Reports reports_;
  const Instant start_;

  PathRule rule_;
  int round_ = 0;
  int relayRound_ = 0;
  Instant nextRound_;
  int bestScore_ = 0;
  Instant settled_ = Instant::max();
};

}  // namespace quorvane::transport
