#include "service/relay/relay_table.h"

#include "service/common/secrets.h"
#include "wire/relay_register.h"

namespace quorvane::service {

uint32_t RelayTable::issueToken(Instant now) {
  const std::scoped_lock lock(mutex_);
  if (sessions_.size() == kMaxSessions) dropLongestIdle();
  uint32_t token = 0;
  while (token == 0 || sessions_.contains(token)) token = randomNumber();
  sessions_[token].lastActive = now;
  return token;
}

std::optional<RelayAddress> RelayTable::route(ByteView datagram, const RelayAddress& from, Instant now) {
  const std::scoped_lock lock(mutex_);
  if (const auto registration = wire::RelayRegister::parse(datagram)) {
    Session* session = touch(registration->sessionToken, now);
    if (session == nullptr) return std::nullopt;
    // A host uses one socket for all its sessions, and a peer that changes network comes from a new address.
    auto& seat = registration->role == wire::RelayRole::Host ? session->host : session->viewer;
    unseat(from);
    unseat(seat);
    seat = from;
    tokenOf_[from] = registration->sessionToken;
    return std::nullopt;
  }

  const auto known = tokenOf_.find(from);
  const Session* session = known == tokenOf_.end() ? nullptr : touch(known->second, now);
  if (session == nullptr) return std::nullopt;
  return session->host == from ? session->viewer : session->host;
}

RelayTable::Session* RelayTable::touch(uint32_t token, Instant now) {
  const auto found = sessions_.find(token);
  if (found == sessions_.end() || now - found->second.lastActive >= kIdleLifetime) return nullptr;
  found->second.lastActive = now;
  return &found->second;
}

void RelayTable::unseat(std::optional<RelayAddress> address) {
  if (!address) return;
  const auto entry = tokenOf_.extract(*address);
  if (!entry) return;
  Session& session = sessions_.at(entry.mapped());
  (session.host == address ? session.host : session.viewer).reset();
}

void RelayTable::dropLongestIdle() {
  const auto oldest =
      std::ranges::min_element(sessions_, {}, [](const auto& entry) { return entry.second.lastActive; });
  unseat(oldest->second.host);
  unseat(oldest->second.viewer);
  sessions_.erase(oldest);
}

}  // namespace quorvane::service
