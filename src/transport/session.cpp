#include "transport/session.h"

#include "base/text.h"
#include "wire/audio_header.h"

namespace quorvane::transport {
namespace {

using wire::PacketHeader;
using wire::PacketType;

constexpr std::string_view kRestoringKeysText = "正在恢复安全连接…";
constexpr std::string_view kReconnectingText = "网络已切换，正在快速重连…";
/// How long after a network change, and how often, the viewer proposes its new address to the host.
/// The change shows as soon as an address appears, which may be before the route that it needs.
constexpr Micros kProposalPeriod = 1500ms;
constexpr Micros kProposalInterval = 250ms;

bool isResetNotice(const PacketHeader& header, ByteView datagram) {
  return header.type == PacketType::ControlCommand &&
         wire::SessionReset::matches(datagram.subspan(PacketHeader::kSize));
}

}  // namespace

Session::Session(Setup setup, PeerLink& link, SessionControls& controls, FrameSink& frames, Outputs outputs,
                 Instant now)
    : setup_(std::move(setup)),
      link_(link),
      controls_(controls),
      outputs_(std::move(outputs)),
      path_(link.path()),
      statusText_(setup_.statusText),
      receiver_(openStream(), link, frames, controls, outputs_.log, now),
      health_(receiver_.link(), link, outputs_.log, !setup_.routes.candidates.empty(), now) {}

StreamReceiver::Setup Session::openStream() {
  const auto configs = controls_.chooseStartupConfigs(link_.sessionToken(), path_.score, setup_.relayMax);
  const auto& sent = configs.sent;
  if (configs.fastFirstFrame) {
    outputs_.log("StartupQuality", concat(isRelayed(path_.score) ? "Relay" : "WAN P2P",
                                          " fast first-frame (score=", path_.score, "): ", sent.width, "x",
                                          sent.height, "@", sent.fps, "Hz ", sent.bitrateKbps.value, "kbps"));
  }
  link_.sendControlPacket(PacketType::SessionHello, {});
  link_.sendControlPacket(PacketType::ConfigRequest, sent.serialize());
  return {.p2pMode = link_.isPaired(), .pathScore = path_.score, .configs = configs, .times = setup_.times};
}

void Session::beginPass(Instant now) {
  receiver_.beginPass(now);

  const SessionControls::Posted posted = controls_.take();
  rule_ = {.forceRelay = posted.forceRelay};
  if (posted.decoderReset) receiver_.onDecoderReset(now);
  if (posted.networkChanged) {
    receiver_.onNetworkChanged(now);
    health_.onNetworkChanged(*posted.networkChanged);
    if (link_.isPaired()) punchEveryRoute();
    proposingSince_ = now;
    lastProposal_.reset();
  }
  proposeAddress(now);

  if (health_.lostAfterNetworkChange(now)) {
    return giveUp("Network", "No packets after rtnetlink switch (>=2s) -> transparently re-pairing P2P",
                  kReconnectingText);
  }
  sendProbes(health_.poll({.reprobe = posted.reprobe, .forceRelay = rule_.forceRelay}, now));
}

void Session::endPass(Instant now) {
  if (needsNewPairing_) return;
  if (const auto figures = receiver_.endPass(now)) publish(*figures);
}

void Session::sendProbes(const LinkHealth::Probes& due) {
  using Round = LinkHealth::ProbeRound;
  if (due.activePath) link_.sendRaw(link_.buildProbe(PacketType::PathProbe), path_.address);
  if (due.repunch) punchEveryRoute();
  if (due.round == Round::None) return;
  const Bytes probe = link_.buildProbe(due.round == Round::Punch ? PacketType::Punch : PacketType::PathProbe);
  if (rule_.probesHostAddresses()) {
    sendToCandidates(probe);
  } else if (setup_.routes.relay) {
    link_.sendThroughRelay(probe, *setup_.routes.relay);
  }
}

void Session::punchEveryRoute() {
  const Bytes punch = link_.buildProbe(PacketType::Punch);
  if (rule_.probesHostAddresses()) sendToCandidates(punch);
  if (setup_.routes.relay) link_.sendThroughRelay(punch, *setup_.routes.relay);
}

// The host follows the newest sealed packet to our new address, and sends no punches of its own
// mid-session; a punch answer from there tells it as early as it can listen.
void Session::proposeAddress(Instant now) {
  if (!proposingSince_ || !link_.isPaired() || !isDirect(path_.score)) return;
  if (now > *proposingSince_ + kProposalPeriod) {
    proposingSince_.reset();
    return;
  }
  if (!hasElapsed(kProposalInterval, lastProposal_, now)) return;
  lastProposal_ = now;
  link_.sendRaw(link_.buildProbe(PacketType::PunchAck), path_.address);
}

void Session::sendToCandidates(ByteView probe) const {
  for (const auto& candidate : setup_.routes.candidates) link_.sendRaw(probe, candidate.addr);
}

void Session::onDatagram(ByteSpan datagram, const platform::SocketAddress& from, Instant now) {
  if (needsNewPairing_ || datagram.size() < PacketHeader::kSize) return;
  const bool fromActivePeer = from == path_.address;
  // A LAN session has no keys: the host's address is all that tells its packets from a stranger's.
  if (!receiver_.link().p2pMode && !fromActivePeer) return;
  receiver_.onDatagram(datagram.size());
  const auto header = PacketHeader::parse(datagram);
  if (!header) return;
  if (!wire::isPlainType(header->type)) return onSealed(*header, datagram, fromActivePeer, now);
  if (link_.ownsProbe(*header, datagram)) onProbe(*header, from, now);
  receiver_.onHeard(now);
}

void Session::onProbe(const PacketHeader& header, const platform::SocketAddress& from, Instant now) {
  const Path offered = setup_.routes.pathFrom(from);
  if (rule_.shouldSwitch(path_.score, offered.score)) {
    outputs_.log("P2P", concat("Switched path -> ", offered.endpoint(), " (score=", path_.score, "->",
                               offered.score, ")"));
    path_ = offered;
    link_.setPath(path_);
    receiver_.onPathSwitched(path_.score, now);
  }
  if (header.type != PacketType::PunchAck) link_.sendRaw(link_.buildProbe(PacketType::PunchAck), from);
}

void Session::onSealed(const PacketHeader& header, ByteSpan datagram, bool fromActivePeer, Instant now) {
  // Anyone can send a reset notice or junk. Only the active peer's may end the session.
  const bool mayEndSession = fromActivePeer && receiver_.link().p2pMode;
  if (mayEndSession && isResetNotice(header, datagram)) {
    return giveUp("E2EE", "Host SessionReset received -> silently re-pairing with fresh X25519 keys",
                  kRestoringKeysText);
  }
  if (const auto payload = link_.open(datagram, header)) {
    keyLoss_.onOpened();
    receiver_.onPacket(header, *payload, datagram.size(), now);
    return dispatch(header.type, *payload);
  }
  receiver_.onHeard(now);
  if (mayEndSession && keyLoss_.onFailure(now)) {
    giveUp("E2EE", "15 consecutive AEAD openPacket failures in 3s -> silently re-pairing",
           kRestoringKeysText);
  }
}

void Session::dispatch(PacketType type, ByteView payload) {
  switch (type) {
    case PacketType::Pong:
      statusText_ = isDirect(path_.score) ? "已直连 " + path_.ip : "已中继连接";
      break;
    case PacketType::AudioFrame:
      if (payload.size() > wire::AudioFrameHeaderData::kSize) outputs_.audio(payload);
      break;
    case PacketType::CursorUpdate:
      if (const auto cursor = wire::CursorUpdateData::parse(payload)) outputs_.cursor(*cursor);
      break;
    case PacketType::GamepadRumble:
      if (const auto rumble = wire::GamepadRumbleData::parse(payload)) outputs_.rumble(*rumble);
      break;
    case PacketType::DataStream:
      outputs_.dataStream(payload);
      break;
    default:
      break;
  }
}

void Session::giveUp(std::string_view logTag, std::string_view reason, std::string_view statusText) {
  outputs_.log(logTag, reason);
  statusText_ = statusText;
  needsNewPairing_ = true;
  publish();
}

void Session::publish(const IntervalFigures& figures) const {
  outputs_.status({.statusText = statusText_,
                   .connected = isConnected(),
                   .path = path_,
                   .rtt = receiver_.link().rtt,
                   .firstFrame = receiver_.firstFrameTime(),
                   .format = receiver_.format(),
                   .figures = figures});
}

}  // namespace quorvane::transport
