#include "transport/connect/peer_routes.h"

namespace quorvane::transport {

int pathPriorityScore(std::string_view ip) {
  if (ip.starts_with("198.18.") || ip.starts_with("198.19.")) return kRelayLikeScore;
  if (wire::isPrivateIpv4(ip)) return kLanScore;
  return ip.find(':') != std::string_view::npos ? kIpv6Score : kPublicScore;
}

PeerRoutes PeerRoutes::resolve(std::span<const wire::CandidateEndpoint> candidates,
                               std::string_view relayHost, uint16_t relayPort) {
  PeerRoutes routes;
  for (const auto& candidate : candidates) {
    if (const auto address = platform::SocketAddress::resolve(candidate.ip, candidate.port)) {
      routes.candidates.push_back({candidate, *address, pathPriorityScore(candidate.ip)});
    }
  }
  std::ranges::stable_sort(routes.candidates, std::greater(), &ResolvedCandidate::score);
  if (relayPort != 0 && !relayHost.empty())
    routes.relay = platform::SocketAddress::resolve(relayHost, relayPort);
  return routes;
}

Path PeerRoutes::pathFrom(const platform::SocketAddress& sender) const {
  std::string ip = sender.ip();
  const int score = sender == relay ? kRelayScore : pathPriorityScore(ip);
  return {sender, std::move(ip), score};
}

}  // namespace quorvane::transport
