#include "transport/connect/local_candidates.h"

#include <algorithm>

#include "base/text.h"

namespace quorvane::transport {
namespace {

constexpr std::string_view kSkippedInterfaces[] = {"lo", "tun", "utun", "awdl", "llw"};
constexpr std::string_view kSkippedIpv6[] = {"fe80:", "::1", "fc", "fd"};
constexpr std::string_view kSkippedIpv4[] = {"127.", "169.254.", "198.18.", "198.19."};

bool startsWithAny(std::string_view text, std::span<const std::string_view> prefixes) {
  return std::ranges::any_of(prefixes, [&](std::string_view prefix) { return text.starts_with(prefix); });
}

}  // namespace

std::vector<wire::CandidateEndpoint> gatherLocalCandidates(
    std::span<const platform::InterfaceAddress> addresses, uint16_t localPort) {
  std::vector<wire::CandidateEndpoint> candidates;
  for (const auto& address : addresses) {
    if (!address.up || address.loopback) continue;
    if (startsWithAny(asciiLowercase(address.interfaceName), kSkippedInterfaces)) continue;
    if (startsWithAny(address.ip, address.v6 ? kSkippedIpv6 : kSkippedIpv4)) continue;
    wire::addCandidate(candidates, {address.ip, localPort, address.v6, address.v6 ? "ipv6" : "lan"});
  }
  return candidates;
}

}  // namespace quorvane::transport
