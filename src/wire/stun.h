#pragma once

#include <optional>

#include "base/bytes.h"
#include "wire/candidate.h"

// The Binding exchange of RFC 5389, without authentication: all that finding a public address needs.

namespace quorvane::wire {

inline constexpr uint16_t kStunPort = 3478;
inline constexpr uint16_t kStunAlternatePort = 3479;

using StunTransactionId = std::array<uint8_t, 12>;

struct StunRequest {
  std::array<uint8_t, 20> bytes;
  StunTransactionId txId;
};

/// A Binding request with a new, random transaction id.
[[nodiscard]] StunRequest buildStunRequest();

/// The viewer's reader: the XOR-mapped address, or else the last plain one, with the kind "stun".
[[nodiscard]] std::optional<CandidateEndpoint> parseStunResponse(ByteView datagram,
                                                                 const StunTransactionId& expected);

/// The host's reader: the first IPv4 address of either form, with the kind "srflx".
[[nodiscard]] std::optional<CandidateEndpoint> parseStunResponseIpv4(ByteView datagram,
                                                                     const StunTransactionId& expected);

/// The server's reader: the transaction id of a Binding request.
[[nodiscard]] std::optional<StunTransactionId> parseStunRequest(ByteView datagram);

/// The server's answer to a request that came from `address` (4 or 16 bytes) and `port`.
[[nodiscard]] Bytes buildStunResponse(const StunTransactionId& txId, ByteView address, uint16_t port);

}  // namespace quorvane::wire
