#pragma once

#include <vector>

#include "base/log.h"
#include "host/session/session_tokens.h"
#include "platform/socket_address.h"

namespace quorvane::host {

struct PeerOffer;

/// An accepted offer with its addresses looked up.
struct Pairing {
  SessionGrant grant;
  std::vector<platform::SocketAddress> peers;
  std::optional<platform::SocketAddress> relay;
};

/// Leaves out what does not resolve. It may wait for a name server, so not on the receive loop.
[[nodiscard]] Pairing resolvePairing(const PeerOffer& offer, std::string_view signalingUrl,
                                     const LogSink& log);

}  // namespace quorvane::host
