#pragma once

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <string>
#include <vector>

#include "base/units.h"
#include "wire/candidate.h"

namespace quorvane::host {

/// The service's introduction of a viewer that wants to connect.
struct PeerOffer {
  uint32_t token = 0;      ///< 0 when the offer names none.
  uint16_t relayPort = 0;  ///< 0 when there is no relay.
  std::string relayIpHint;
  Kbps relayMaxKbps;    ///< 0 when no cap is given.
  std::string peerPub;  ///< The viewer's X25519 key in base64.
  std::vector<wire::CandidateEndpoint> peers;
  bool isViewOnly = false;
  bool requireConfirm = false;  ///< The person at this machine has to approve it first.
};

/// A key that is missing or of the wrong type gives its default; an unusable candidate is left out.
[[nodiscard]] PeerOffer parsePeerOffer(const nlohmann::json& message);

}  // namespace quorvane::host
