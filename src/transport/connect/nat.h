#pragma once

#include <span>
#include <string>
#include <vector>

#include "wire/candidate.h"

namespace quorvane::transport {

/// How a peer's NAT hands out public ports, as the peers tell each other when they pair.
struct NatProfile {
  std::string type = "unknown";
  int portStep = 0;  ///< From one mapping of a symmetric NAT to its next. 0 when there is no pattern.

  /// From the IPv4 mappings that STUN servers saw for one socket, in order of arrival.
  [[nodiscard]] static NatProfile classify(std::span<const wire::CandidateEndpoint> mappings);

  [[nodiscard]] bool isSymmetric() const;
  [[nodiscard]] bool isRandomSymmetric() const { return wire::isRandomSymmetricNat(type, portStep); }

  friend bool operator==(const NatProfile&, const NatProfile&) = default;
};

/// Where to look for a symmetric NAT's next mapping, relative to a known one: multiples of its step,
/// then a window that moves outwards from round to round.
[[nodiscard]] std::vector<int> buildSymmetricPortOffsets(int round, int portStep);

}  // namespace quorvane::transport
