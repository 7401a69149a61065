#pragma once

#include <variant>

#include "transport/connect/pairing.h"
#include "transport/connect/stun_probe.h"

namespace quorvane::transport {

/// A host that the signalling service pairs us with.
struct PairedTarget {
  std::string signalingUrl;
  StunServer stun;  ///< One more server to ask. May be empty.
  PairCredentials credentials;
};

/// A host at a known address, reached without signalling and without keys.
struct LanTarget {
  std::string host;
  uint16_t port = 0;
};

using ConnectTarget = std::variant<PairedTarget, LanTarget>;

}  // namespace quorvane::transport
