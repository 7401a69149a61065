#pragma once

#include <condition_variable>
#include <mutex>
#include <stop_token>

#include "base/log.h"
#include "host/signaling/reachability.h"
#include "platform/udp_socket.h"
#include "wire/stun.h"

namespace quorvane::host {

struct StunServer {
  std::string host;
  uint16_t port = wire::kStunPort;
};

/// Learns how viewers can reach the agent. It asks from the agent's own socket, so the mapping that
/// it finds is the one that they must use. One search at a time; the rest is for any thread.
class NatDiscovery {
 public:
  NatDiscovery(const platform::UdpSocket& socket, std::vector<StunServer> servers, LogSink log);

  /// The search at start-up, which reads the socket itself. It takes 1.1 s at most.
  void discoverNatAndCandidates(const std::stop_token& stop = {});
  /// The search while the receive loop owns the socket and passes the answers on. 1 s at most.
  void refreshCandidatesRuntime(const std::stop_token& stop = {});
  void handleRuntimeStunResponse(ByteView datagram);

  [[nodiscard]] Reachability reachability() const;

 private:
  /// At start-up every answer counts, so that one mapping seen twice shows a NAT that keeps its ports.
  /// Later each mapping counts once.
  void sendRequests(const std::stop_token& stop, bool repeatsCount);
  [[nodiscard]] bool isWaitingForAnswers() const;
  /// Ends the search, so that late answers are dropped, and describes its result.
  [[nodiscard]] std::string conclude();

  const platform::UdpSocket& socket_;
  const std::vector<StunServer> servers_;
  const LogSink log_;

  mutable std::mutex mutex_;
  std::condition_variable_any answered_;
  std::vector<wire::StunTransactionId> pending_;
  std::vector<wire::CandidateEndpoint> mappings_;
  bool repeatsCount_ = true;
  Reachability reachability_;
};

}  // namespace quorvane::host
