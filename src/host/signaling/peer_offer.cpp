#include "host/signaling/peer_offer.h"

#include "base/text.h"
#include "host/signaling/json_fields.h"

namespace quorvane::host {
namespace {

/// The low bits of a number, so that a token written as a signed one still matches. Otherwise 0.
template <std::unsigned_integral T>
T lowBits(const nlohmann::json& value) {
  return value.is_number_integer() ? static_cast<T>(value.get<uint64_t>()) : clampedOr<T>(value, 0);
}

std::vector<wire::CandidateEndpoint> parseCandidates(const nlohmann::json& list) {
  std::vector<wire::CandidateEndpoint> candidates;
  if (!list.is_array()) return candidates;
  for (const nlohmann::json& entry : list) {
    const auto port = lowBits<uint16_t>(field(entry, "port"));
    if (port == 0 || !field(entry, "ip").is_string()) continue;
    const auto ip = field(entry, "ip").get<std::string>();
    candidates.push_back({.ip = ip,
                          .port = port,
                          .v6 = booleanOr(field(entry, "v6"), ip.find(':') != std::string::npos),
                          .kind = textOr(field(entry, "kind"), "lan")});
  }
  return candidates;
}

}  // namespace

PeerOffer parsePeerOffer(const nlohmann::json& message) {
  const std::string scope = textOr(field(message, "permission_scope"), "control");
  return {.token = lowBits<uint32_t>(field(message, "session_token")),
          .relayPort = clampedOr<uint16_t>(field(message, "relay_port"), 0),
          .relayIpHint = textOr(field(message, "relay_ip"), ""),
          .relayMaxKbps = {clampedOr<uint32_t>(field(message, "relay_max_kbps"), 0)},
          .peerPub = textOr(field(message, "pub_key"), ""),
          .peers = parseCandidates(field(message, "candidates")),
          .isViewOnly = asciiLowercase(trimmed(scope)) == "view_only",
          .requireConfirm = booleanOr(field(message, "require_confirm"), false)};
}

}  // namespace quorvane::host
