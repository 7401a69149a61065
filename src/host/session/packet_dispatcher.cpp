#include "host/session/packet_dispatcher.h"

#include "base/text.h"
#include "wire/relay_register.h"

namespace quorvane::host {
namespace {

using platform::SocketAddress;
using wire::PacketHeader;
using wire::PacketType;

constexpr Micros kResetNoticeInterval = 1s;

uint32_t extractPunchToken(const PacketHeader& header, ByteView body) {
  const uint32_t token = ByteReader(body).u32();
  return token != 0 ? token : header.frameId;
}

/// Whether the body is as long as a sealed record of that type, in its full or its short form.
bool looksSealed(PacketType type, size_t bodySize) {
  if (bodySize < wire::kTagSize) return false;
  const size_t size = bodySize - wire::kTagSize;
  switch (type) {
    case PacketType::SessionHello:
    case PacketType::KeyframeRequest:
    case PacketType::KeepAlive:
      return true;
    case PacketType::ConfigRequest:
      return size == wire::StreamConfigData::kSize;
    case PacketType::InputEvent:
      return size == wire::InputEventData::kSize;
    case PacketType::ControlCommand:
      return size == wire::ControlPayloadData::kSize || size == 4;
    case PacketType::Feedback:
      return size == wire::FeedbackData::kSize || size == 12;
    case PacketType::TransportAck:
      return size == wire::TransportAckData::kSize || size == 16;
    default:
      return false;
  }
}

}  // namespace

void PacketDispatcher::onPairing(const Pairing& pairing, Instant now) {
  tokens_.add(pairing.grant, now);
  if (!pairing.peers.empty()) lastPeerCandidates_ = pairing.peers;
  if (pairing.relay) carryover_.relay = pairing.relay;
  punches_.add(pairing.grant.token, pairing.peers, now);
}

void PacketDispatcher::handlePacket(ByteSpan datagram, const SocketAddress& from, Instant now) {
  const auto header = PacketHeader::parse(datagram);
  if (!header) return;
  const ByteView body = datagram.subspan(PacketHeader::kSize);

  if (wire::isPlainType(header->type)) {
    const uint32_t token = extractPunchToken(*header, body);
    if (header->type == PacketType::PathProbe) return onPathProbe(*header, token, from);
    if (!validateAndActivateToken(token, now)) return;
    if (header->type == PacketType::PunchAck) return session_->onPunchAck(from, now);
    return machine_.sink.sendRaw(buildPunch(PacketType::PunchAck, token, now), from);
  }
  if (!session_) return noticeMissingKeys(*header, body.size(), from, now);

  session_->onSealedPacket(datagram, *header, from, now);
  if (session_->hasDisconnected()) {
    machine_.log("Session", "Graceful Disconnect received -> releasing inputs & stopping pipeline");
    teardownActiveSession(/*lockIfConfigured=*/true);
  }
}

void PacketDispatcher::onTimer(Instant now) {
  for (const auto& round : punches_.takeDueRounds(now)) punch(round, now);
  if (session_) session_->onTimer(now);
  if (session_ && session_->isIdle(now)) {
    machine_.log("Session", "Client idle >15s -> pausing capture pipeline & releasing inputs");
    teardownActiveSession(/*lockIfConfigured=*/false);
  }
}

void PacketDispatcher::teardownActiveSession(bool lockIfConfigured) {
  session_.reset();
  lastPeerCandidates_.clear();
  if (lockIfConfigured && carryover_.autoLockOnDisconnect) machine_.lockScreen();
}

bool PacketDispatcher::validateAndActivateToken(uint32_t token, Instant now) {
  if (session_ && session_->token() == token) return true;
  const auto grant = tokens_.spend(token, now);
  if (!grant) return false;

  // The keys come first, so that a viewer without a usable one leaves the running session alone.
  auto media = std::make_shared<SessionMedia>(machine_, carryover_, hostPrivateKey_);
  if (!media->channel.crypto().activate(grant->peerPubKey, token)) {
    machine_.log("Security",
                 concat("Rejected session token=", maskedToken(token), ": missing or invalid E2EE pubkey"));
    return false;
  }
  session_.reset();
  session_ = std::make_unique<ViewerSession>(machine_, carryover_, *grant, std::move(media), now);
  machine_.log("E2EE", concat("Session crypto activated (token=", maskedToken(token),
                              ", scope=", grant->viewOnly ? "view_only" : "control", ")"));
  return true;
}

void PacketDispatcher::onPathProbe(const PacketHeader& header, uint32_t token, const SocketAddress& from) {
  if (!session_) return;
  const auto route = session_->route();
  const bool fromViewersIp = route && route->address.ipBytes() == from.ipBytes();
  if (token != session_->token() && !fromViewersIp) return;
  machine_.sink.sendRaw(
      buildPlain(
          {.type = PacketType::PathProbe, .frameId = header.frameId, .timestampUs = header.timestampUs}),
      from);
}

void PacketDispatcher::noticeMissingKeys(const PacketHeader& header, size_t bodySize,
                                         const SocketAddress& from, Instant now) {
  if (!looksSealed(header.type, bodySize) || now < nextResetNotice_) return;
  nextResetNotice_ = now + kResetNoticeInterval;
  machine_.sink.sendRaw(buildPlain({.type = PacketType::ControlCommand, .timestampUs = toTimestampUs(now)},
                                   wire::SessionReset::kPayload.serialize()),
                        from);
  machine_.log("E2EE", concat("Dropped encrypted pkt type=", static_cast<int>(header.type), " len=", bodySize,
                              " while inactive -> sent SessionReset"));
}

void PacketDispatcher::punch(const PunchSchedule::Round& round, Instant now) {
  const Bytes probe = buildPunch(PacketType::Punch, round.token, now);
  for (const SocketAddress& peer : round.peers) machine_.sink.sendRaw(probe, peer);
  if (round.includesRelay && carryover_.relay) {
    registerWithRelay(round.token);
    machine_.sink.sendRaw(probe, *carryover_.relay);
  }
}

void PacketDispatcher::triggerActiveRouteReprobe(Instant now) {
  if (!session_) return;
  const uint32_t token = session_->token();
  const auto route = session_->route();
  const Bytes pathProbe =
      buildPlain({.type = PacketType::PathProbe, .frameId = token, .timestampUs = toTimestampUs(now)});
  const Bytes punchProbe = buildPunch(PacketType::Punch, token, now);
  const auto probe = [&](const SocketAddress& address) {
    machine_.sink.sendRaw(pathProbe, address);
    machine_.sink.sendRaw(punchProbe, address);
  };

  if (route) probe(route->address);
  for (const SocketAddress& peer : lastPeerCandidates_) probe(peer);
  if (carryover_.relay) {
    registerWithRelay(token);
    machine_.sink.sendRaw(pathProbe, *carryover_.relay);
  }
  machine_.pipeline.requestKeyframe();
  machine_.log("Network",
               concat("Triggered active route re-probe (peers=", lastPeerCandidates_.size(),
                      ", hasClient=", route.has_value(), ", hasRelay=", carryover_.relay.has_value(), ")"));
}

void PacketDispatcher::registerWithRelay(uint32_t token) {
  machine_.sink.sendRaw(wire::buildRelayRegister(wire::RelayRole::Host, token), *carryover_.relay);
}

Bytes PacketDispatcher::buildPlain(PacketHeader header, ByteView payload) {
  header.seq = session_ ? session_->nextPlainSeq() : counterBetweenSessions_.takePlain();
  return header.build(payload);
}

Bytes PacketDispatcher::buildPunch(PacketType type, uint32_t token, Instant now) {
  return buildPlain({.type = type, .frameId = token, .timestampUs = toTimestampUs(now)},
                    wire::u32Payload(token));
}

}  // namespace quorvane::host
