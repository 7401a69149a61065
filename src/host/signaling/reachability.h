#pragma once

#include <span>
#include <string>
#include <vector>

#include "platform/network_interfaces.h"
#include "wire/candidate.h"

namespace quorvane::host {

/// What a viewer needs to know to reach this host.
struct Reachability {
  std::vector<wire::CandidateEndpoint> candidates;
  std::string natType = "unknown";  ///< Or "cone", or "symmetric".
  int portStep = 0;                 ///< How far apart a symmetric NAT puts consecutive mappings.

  /// Lists the public mappings, given in the order of their arrival, and classifies the NAT by
  /// their ports. What they are too few to tell stays as it was.
  void addMappings(std::span<const wire::CandidateEndpoint> mappings);
};

/// The addresses that another machine could use, each once, in the order given.
[[nodiscard]] std::vector<wire::CandidateEndpoint> gatherLocalCandidates(
    std::span<const platform::InterfaceAddress> addresses, uint16_t localPort);

}  // namespace quorvane::host
