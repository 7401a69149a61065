#include "host/signaling/reachability.h"

#include <algorithm>
#include <array>
#include <cstdlib>

namespace quorvane::host {
namespace {

/// Link-local and unique-local ranges, and the one that proxy tools take their fake addresses from.
constexpr std::array kUnreachablePrefixes{"fe80:", "fc", "fd", "169.254.", "198.18.", "198.19."};

bool isOffered(const platform::InterfaceAddress& address) {
  return address.up && !address.loopback && address.ip != "::1" &&
         std::ranges::none_of(kUnreachablePrefixes,
                              [&](const char* prefix) { return address.ip.starts_with(prefix); });
}

}  // namespace

void Reachability::addMappings(std::span<const wire::CandidateEndpoint> mappings) {
  if (mappings.empty()) return;
  for (const wire::CandidateEndpoint& mapping : mappings) wire::addCandidate(candidates, mapping);

  const auto change =
      std::ranges::adjacent_find(mappings, std::not_equal_to(), &wire::CandidateEndpoint::port);
  if (change != mappings.end()) {
    natType = "symmetric";
    portStep = std::abs(change[1].port - change[0].port);
  } else {
    natType = "cone";
    if (mappings.size() > 1) portStep = 0;
  }
}

std::vector<wire::CandidateEndpoint> gatherLocalCandidates(
    std::span<const platform::InterfaceAddress> addresses, uint16_t localPort) {
  std::vector<wire::CandidateEndpoint> candidates;
  for (const platform::InterfaceAddress& address : addresses) {
    if (!isOffered(address)) continue;
    wire::addCandidate(candidates, {address.ip, localPort, address.v6, address.v6 ? "ipv6" : "lan"});
  }
  return candidates;
}

}  // namespace quorvane::host
