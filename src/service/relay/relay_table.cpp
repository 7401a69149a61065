#include "service/relay/relay_table.h"

#include <utility>

#include "service/common/secrets.h"
#include "service/common/source_key.h"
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
  session->hostMoveEnds.reset();
  const auto waiting = std::exchange(session->hostWaiting, {});
  if (session->host && session->host->ip == hostSource) return;  // Its network has not changed.
  // The host tells the relay and the signalling at once, and either may hear of it first.
  if (const auto early = waiting.find(hostSource);
      early != waiting.end() && now - early->second.at < kMoveWindow) {
    take(sessionToken, *session, /*host=*/true, early->second.address);
  } else {
    session->hostMoveEnds = now + kMoveWindow;
  }
}

std::optional<RelayAddress> RelayTable::route(ByteView datagram, const RelayAddress& from, Instant now) {
  // No peer sends more, and a relay that passed on more would amplify a flood.
  if (datagram.size() > wire::kMaxDatagramSize) return std::nullopt;
  const std::scoped_lock lock(mutex_);
  if (const auto registration = wire::RelayRegister::parse(datagram)) {
    // Only refusals cost: a spoofer of a peer's address cannot spend that peer's registrations.
    const RelayIp source = sourceKey(from.ip);
    if (refusals_.allows(source, now) &&
        !seat(registration->sessionToken, registration->role == wire::RelayRole::Host, from, now)) {
      refusals_.spend(source, now);
    }
    return std::nullopt;
  }

  const auto known = tokenOf_.find(from);
  const Session* session = known == tokenOf_.end() ? nullptr : touch(known->second, now);
  if (session == nullptr) return std::nullopt;
  return session->host == from ? session->viewer : session->host;
}

bool RelayTable::seat(uint32_t token, bool host, const RelayAddress& from, Instant now) {
  Session* session = touch(token, now);
  if (session == nullptr) return false;
  const auto& seat = host ? session->host : session->viewer;
  if (seat == from) {
    if (host) session->hostWaiting.clear();  // The holder is still there: nobody else's turn.
    return true;
  }
  // Until the pairing ends, only the seat's first holder speaks for that peer: the token travels in
  // the clear in every punch. A host's seat moves once, soon after its signalling did, and only to
  // the very address that the signalling came from.
  const bool moving = host && session->hostMoveEnds && now < *session->hostMoveEnds;
  const RelayIp& expected = host ? session->sources.host : session->sources.viewer;
  if (moving ? from.ip == expected : !seat && comesFrom(from.ip, expected)) {
    if (host) session->hostMoveEnds.reset();
    take(token, *session, host, from);
    return true;
  }
  if (host) wait(*session, from, now);
  return false;
}

void RelayTable::wait(Session& session, const RelayAddress& from, Instant now) {
  auto& waiting = session.hostWaiting;
  if (!waiting.contains(from.ip) && waiting.size() == kMaxWaiting) {
    waiting.erase(std::ranges::min_element(waiting, {}, [](const auto& entry) { return entry.second.at; }));
  }
  waiting.insert_or_assign(from.ip, Session::Waiting{.address = from, .at = now});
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
