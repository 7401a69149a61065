#pragma once

#include <optional>
#include <stop_token>

#include "base/units.h"
#include "transport/connect/nat.h"

namespace quorvane::transport {

inline constexpr std::string_view kPairingFailedText = "配对失败";

/// Which host the user wants, and what entitles them to it.
struct PairCredentials {
  std::string deviceId;
  std::string password;
  std::string authToken;
  std::string assistToken;
};

struct PairRequest {
  PairCredentials credentials;
  std::string publicKey;
  NatProfile nat;
  std::vector<wire::CandidateEndpoint> candidates;

  /// Nothing when a text is not UTF-8.
  [[nodiscard]] std::optional<std::string> serialize() const;
};

struct PairReply {
  uint32_t token = 0;
  NatProfile peerNat;
  uint16_t relayPort = 0;  ///< On the signalling host. 0 for no relay.
  Kbps relayMaxKbps;       ///< 0 for no limit.
  std::string peerPubKey;
  std::vector<wire::CandidateEndpoint> candidates;
  std::optional<std::string> error;  ///< For the user to read. With it, the other fields are empty.

  [[nodiscard]] static PairReply parse(std::string_view message);
};

/// One request and its reply, on a WebSocket of their own. Blocks for seven seconds at most, or
/// until `stop`.
[[nodiscard]] PairReply pairViaSignaling(std::string_view wsUrl, const PairRequest& request,
                                         const std::stop_token& stop);

}  // namespace quorvane::transport
