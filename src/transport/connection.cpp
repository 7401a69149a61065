#include "transport/connection.h"

#include "base/folders.h"
#include "base/text.h"
#include "base/url.h"
#include "transport/connect/local_candidates.h"

namespace quorvane::transport {
namespace {

/// The longest wait for a datagram, and so the grain of every timer while the link is idle.
constexpr Micros kReceiveTimeout = 25ms;

Millis timeSince(Instant start) {
  return std::chrono::duration_cast<Millis>(monotonicNow() - start);
}

}  // namespace

Connection::Connection(Setup setup, VideoDecoder& decoder, AudioPlayer& audio, Events events)
    : setup_(std::move(setup)),
      events_(std::move(events)),
      audio_(audio),
      link_(sender(), monotonicNow),
      controls_(setup_.config),
      streams_(link_, events_.clipboardText, appSupportFolder() / "incoming", events_.log),
      decodeQueue_(decoder, events_.timedPicture),
      networkWatch_(events_.log),
      status_(setup_.status) {
  controls_.setForceRelay(setup_.forceRelay);
  // Without a socket the attempt fails at once. A monitor made when descriptors run out could not be
  // stopped, and closing would wait for it for ever.
  if (socket_) {
    pathMonitor_.emplace([this](const platform::NetworkPath& path) {
      if (networkWatch_.onPath(path)) controls_.noteNetworkChange(monotonicNow());
    });
  }
  thread_ = std::thread([this] { run(); });
}

Connection::~Connection() {
  close();
  thread_.join();
}

void Connection::close() {
  if (!stop_.request_stop()) return;
  link_.close();
  if (socket_) socket_->wake();
  streams_.files().cancelAll();
  pathMonitor_.reset();
  decodeQueue_.close();
}

void Connection::run() {
  nameThisThread("Quorvane-Apple-UDP");
  auto established = establish();
  const bool needsNewPairing = established && stream(std::move(*established));
  ended_ = true;
  events_.ended(needsNewPairing);
}

std::optional<Session::Setup> Connection::establish() {
  if (!socket_) return fail("UDP 套接字初始化失败");
  return std::visit([this](const auto& target) { return establish(target); }, setup_.target);
}

std::optional<Session::Setup> Connection::establish(const LanTarget& target) {
  const Instant start = monotonicNow();
  const auto address = platform::SocketAddress::resolve(target.host, target.port);
  if (!address) return fail("无法解析地址 " + target.host);
  link_.setPath({*address, target.host, kLanScore});
  return Session::Setup{.times = {.sessionStart = start}, .statusText = status_.statusText};
}

std::optional<Session::Setup> Connection::establish(const PairedTarget& target) {
  ConnectTimes times{.sessionStart = monotonicNow()};
  const std::string signalingHost = Url::parse(target.signalingUrl).value_or(Url{}).host;

  const StunProbe stun = probeStun(chooseStunServers(setup_.publicStunHosts, signalingHost, target.stun));
  times.stun = timeSince(times.sessionStart);
  auto candidates = gatherLocalCandidates(platform::listInterfaceAddresses(), socket_->localPort());
  for (const auto& mapping : stun.candidates()) wire::addCandidate(candidates, mapping);
  const NatProfile nat = stun.nat();
  if (isClosed()) return std::nullopt;
  events_.log("P2P", concat("NAT=", nat.type, " step=", nat.portStep, " cands=", candidates.size(),
                            " stun_ms=", times.stun.count()));

  const Instant pairStart = monotonicNow();
  const PairReply reply = pairViaSignaling(
      target.signalingUrl, {target.credentials, link_.publicKeyBase64(), nat, candidates}, stop_.get_token());
  times.pair = timeSince(pairStart);
  if (reply.error) return fail(*reply.error);
  if (!link_.activate(reply.peerPubKey, reply.token)) return fail(kPairingFailedText);
  events_.log(
      "E2EE",
      concat("Session crypto activated (X25519 + ChaCha20-Poly1305, token=", maskedToken(reply.token), ")"));

  auto routes = PeerRoutes::resolve(reply.candidates, signalingHost, reply.relayPort);
  const Instant punchStart = monotonicNow();
  if (!punch(routes, {nat, reply.peerNat, !stun.candidates().empty()})) {
    return fail("P2P 与中继连接超时，请检查网络");
  }
  times.punch = timeSince(punchStart);
  return Session::Setup{std::move(routes), reply.relayMaxKbps, times, status_.statusText};
}

StunProbe Connection::probeStun(std::span<const StunServer> servers) {
  std::vector<platform::SocketAddress> addresses;
  for (const auto& [host, port] : servers) {
    if (const auto address = platform::SocketAddress::resolve(host, port)) addresses.push_back(*address);
  }
  StunProbe probe(addresses, sender());
  while (!isClosed() && probe.advance(monotonicNow())) {
    if (const auto datagram = receive()) probe.onDatagram(datagram->bytes);
  }
  return probe;
}

bool Connection::punch(const PeerRoutes& routes, Puncher::Conditions conditions) {
  showStatus(concat("正在 P2P 打洞 (", routes.candidates.size(), " 地址)..."));
  Puncher puncher(link_, routes, std::move(conditions),
                  {events_.log, [this](std::string text) { showStatus(std::move(text)); }}, monotonicNow());
  while (!isClosed()) {
    const auto progress = puncher.advance(controls_.forceRelay(), monotonicNow());
    if (progress != Puncher::Progress::Searching) return progress == Puncher::Progress::Found;
    if (const auto datagram = receive()) puncher.onDatagram(datagram->bytes, datagram->from, monotonicNow());
  }
  return false;
}

bool Connection::stream(Session::Setup setup) {
  Session session(std::move(setup), link_, controls_, decodeQueue_,
                  {.log = events_.log,
                   .status = events_.status,
                   .audio = [this](ByteView payload) { audio_.enqueueAudioPacket(payload); },
                   .dataStream = [this](ByteView payload) { streams_.onPacket(payload); },
                   .cursor = events_.cursor,
                   .rumble = events_.rumble},
                  monotonicNow());
  while (!isClosed() && !session.needsNewPairing()) {
    session.beginPass(monotonicNow());
    const auto datagram = receive();
    // Read after the wait, or round-trip times and delays would come out short by its length.
    const Instant now = monotonicNow();
    if (datagram) session.onDatagram(datagram->bytes, datagram->from, now);
    connected_ = session.isConnected();
    session.endPass(now);
  }
  return session.needsNewPairing();
}

DatagramSender Connection::sender() const {
  return [this](ByteView datagram, const platform::SocketAddress& to) { socket_->send(datagram, to); };
}

std::optional<platform::ReceivedDatagram> Connection::receive() {
  const auto datagram = socket_->receive(buffer_, kReceiveTimeout);
  return isClosed() ? std::nullopt : datagram;
}

void Connection::showStatus(std::string text) {
  status_.statusText = std::move(text);
  if (!isClosed()) events_.status(status_);
}

std::nullopt_t Connection::fail(std::string_view text) {
  status_.failed = true;
  showStatus(std::string(text));
  return std::nullopt;
}

}  // namespace quorvane::transport
