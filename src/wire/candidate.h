#pragma once

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quorvane::wire {

/// An address at which a peer may be reachable.
struct CandidateEndpoint {
  std::string ip;
  uint16_t port = 0;
  bool v6 = false;
  std::string kind;  ///< "lan", "ipv6", or what STUN reported: the viewer's "stun", the host's "srflx".

  [[nodiscard]] bool isReflexive() const { return kind == "stun" || kind == "srflx"; }

  friend bool operator==(const CandidateEndpoint&, const CandidateEndpoint&) = default;
};

/// Appends `candidate` unless an equal one is listed.
void addCandidate(std::vector<CandidateEndpoint>& candidates, CandidateEndpoint candidate);

/// The list as signalling messages carry it.
[[nodiscard]] nlohmann::json candidatesToJson(std::span<const CandidateEndpoint> candidates);

/// Whether the text is an address in 10/8, 172.16/12 or 192.168/16.
[[nodiscard]] bool isPrivateIpv4(std::string_view ip);

/// Whether a NAT of this description picks ports that cannot be predicted.
[[nodiscard]] bool isRandomSymmetricNat(std::string_view natType, int portStep);

}  // namespace quorvane::wire
