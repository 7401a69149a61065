#include "host/session/session_tokens.h"

namespace quorvane::host {

void SessionTokens::add(SessionGrant grant, Instant now) {
  std::erase_if(pending_, [now](const auto& entry) { return entry.second.expiry <= now; });
  if (grant.token == 0 || spent_.contains({grant.token, grant.peerPubKey})) return;

  // A later offer for the same token may bring only new candidates.
  Pending& pending = pending_[grant.token];
  if (grant.peerPubKey.empty()) grant.peerPubKey = pending.grant.peerPubKey;
  if (grant.relayMax == 0_kbps) grant.relayMax = pending.grant.relayMax;
  pending = {.grant = std::move(grant), .expiry = now + kLifetime};
}

std::optional<SessionGrant> SessionTokens::spend(uint32_t token, Instant now) {
  const auto entry = pending_.extract(token);
  if (!entry || entry.mapped().expiry < now) return std::nullopt;

  const SessionGrant& grant = entry.mapped().grant;
  if (!grant.peerPubKey.empty()) spent_.emplace(token, grant.peerPubKey);
  return grant;
}

}  // namespace quorvane::host
