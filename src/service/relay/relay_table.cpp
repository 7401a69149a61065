#include "service/relay/relay_table.h"

#include <utility>

#include "service/common/secrets.h"
#include "wire/packet_header.h"
#include "wire/relay_register.h"

namespace quorvane::service {
namespace {

/// Whether `from` may speak for the peer whose signalling came from `expected`. Addresses of two
/// families cannot be compared, and a peer may well have both.
bool comesFrom(const RelayIp& from, const RelayIp& expected) {
  return from == expected || isIpv4(from) != isIpv4(expected);
}

}  // namespace

uint32_t RelayTable::openPairing(const PairingSources& sources, Instant now) {
  const std::scoped_lock lock(mutex_);
  if (sessions_.size() == kMaxSessions) {
    drop(std::ranges::min_element(sessions_, {}, [](const auto& entry) { return entry.second.lastActive; }));
  }
  uint32_t token = 0;
  while (token == 0 || sessions_.contains(token)) token = randomNumber();
  sessions_[token] = {.sources = sources, .lastActive = now};
  return token;
}

void RelayTable::endPairing(uint32_t sessionToken) {
  const std::scoped_lock lock(mutex_);
  if (const auto session = sessions_.find(sessionToken); session != sessions_.end()) drop(session);
}

void RelayTable::moveHost(uint32_t sessionToken, const RelayIp& hostSource, Instant now) {
  const std::scoped_lock lock(mutex_);
  Session* session = touch(sessionToken, now);
  if (session == nullptr) return;
  session->sources.host = hostSource;
  const auto waiting = std::exchange(session->hostWaiting, {});
  // The host tells the relay and the signalling at once, and either may hear of it first.
  if (waiting && waiting->address.ip == hostSource && now - waiting->at < kMoveWindow) {
    take(sessionToken, *session, /*host=*/true, waiting->address);
  } else {
    session->hostMoved = true;
  }
}

std::optional<RelayAddress> RelayTable::route(ByteView datagram, const RelayAddress& from, Instant now) {
  // No peer sends more, and a relay that passed on more would amplify a flood.
  if (datagram.size() > wire::kMaxDatagramSize) return std::nullopt;
  const std::scoped_lock lock(mutex_);
  if (const auto registration = wire::RelayRegister::parse(datagram)) {
    if (registrations_.spend(from.ip, now)) {
      seat(registration->sessionToken, registration->role == wire::RelayRole::Host, from, now);
    }
    return std::nullopt;
  }

  const auto known = tokenOf_.find(from);
  const Session* session = known == tokenOf_.end() ? nullptr : touch(known->second, now);
  if (session == nullptr) return std::nullopt;
  return session->host == from ? session->viewer : session->host;
}

void RelayTable::seat(uint32_t token, bool host, const RelayAddress& from, Instant now) {
  Session* session = touch(token, now);
  if (session == nullptr) return;
  const auto& seat = host ? session->host : session->viewer;
  // Until the pairing ends, only the seat's first holder speaks for that peer: the token travels in
  // the clear in every punch. A host's seat moves once after its signalling did.
  const bool free = !seat || (host && session->hostMoved);
  if (free && comesFrom(from.ip, host ? session->sources.host : session->sources.viewer)) {
    if (host) session->hostMoved = false;
    take(token, *session, host, from);
  } else if (host && seat != from) {
    session->hostWaiting = Session::Waiting{.address = from, .at = now};
  }
}

void RelayTable::take(uint32_t token, Session& session, bool host, const RelayAddress& from) {
  auto& seat = host ? session.host : session.viewer;
  unseat(seat);
  // A host uses one socket for all its sessions: it has moved on to this one.
  unseat(from);
  seat = from;
  tokenOf_[from] = token;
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

void RelayTable::drop(std::map<uint32_t, Session>::iterator session) {
  unseat(session->second.host);
  unseat(session->second.viewer);
  sessions_.erase(session);
}

}  // namespace quorvane::service
