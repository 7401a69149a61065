#pragma once

#include "transport/connect/nat.h"
#include "transport/connect/peer_link.h"
#include "wire/stun.h"

namespace quorvane::transport {

struct StunServer {
  std::string host;
  uint16_t port = 0;

  friend bool operator==(const StunServer&, const StunServer&) = default;
};

/// The servers to ask, four at most: public ones first, since two different addresses tell most
/// about a NAT.
[[nodiscard]] std::vector<StunServer> chooseStunServers(std::span<const std::string> publicHosts,
                                                        std::string_view signalingHost,
                                                        const StunServer& given);

/// Asks several STUN servers at once how they see the session's socket. Used from one thread.
class StunProbe {
 public:
  StunProbe(std::span<const platform::SocketAddress> servers, DatagramSender send);

  /// Sends what is due. False once the probe is over.
  [[nodiscard]] bool advance(Instant now);
  void onDatagram(ByteView datagram);

  [[nodiscard]] const std::vector<wire::CandidateEndpoint>& candidates() const { return candidates_; }
  [[nodiscard]] NatProfile nat() const { return NatProfile::classify(ipv4Mappings_); }

 private:
  struct Pending {
    platform::SocketAddress server;
    wire::StunRequest request;
  };

  DatagramSender send_;
  std::vector<Pending> unanswered_;
  std::vector<wire::CandidateEndpoint> candidates_;
  std::vector<wire::CandidateEndpoint> ipv4Mappings_;
  int rounds_ = 0;
  Instant roundEnd_ = Instant::min();
};

}  // namespace quorvane::transport
