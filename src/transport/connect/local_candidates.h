#pragma once

#include "platform/network_interfaces.h"
#include "wire/candidate.h"

namespace quorvane::transport {

/// Those of this machine's addresses at which a host might reach our socket.
[[nodiscard]] std::vector<wire::CandidateEndpoint> gatherLocalCandidates(
    std::span<const platform::InterfaceAddress> addresses, uint16_t localPort);

}  // namespace quorvane::transport
