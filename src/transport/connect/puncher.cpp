#include "transport/connect/puncher.h"

#include "base/text.h"

namespace quorvane::transport {
namespace {

using wire::PacketType;

constexpr Micros kSearchLimit = 7500ms;
constexpr int kQuickRounds = 5;
constexpr Micros kQuickInterval = 50ms;
constexpr Micros kSlowInterval = 130ms;
constexpr int kRoundsBeforeSettling = 2;
constexpr int kRoundsBeforePredicting = 2;

/// How long the first answer waits for one on a better path.
constexpr Micros kDirectSettleTime = 450ms;
constexpr Micros kRelaySettleTime = 800ms;

/// How long direct paths have to themselves: less when they are unlikely to open.
constexpr Micros kHopefulRelayDelay = 1800ms;
constexpr Micros kDoubtfulRelayDelay = 900ms;
constexpr int kRoundsPerRelayContact = 3;

constexpr int kLowestGuessedPort = 1025;
constexpr int kHighestGuessedPort = 65534;

}  // namespace

Puncher::Puncher(PeerLink& link, const PeerRoutes& routes, Conditions conditions, Reports reports,
                 Instant now)
    : link_(link),
      routes_(routes),
      conditions_(std::move(conditions)),
      reports_(std::move(reports)),
      start_(now),
      nextRound_(now) {}

Puncher::Progress Puncher::advance(bool forceRelay, Instant now) {
  if (now >= start_ + kSearchLimit) return hasPath() ? Progress::Found : Progress::TimedOut;
  if (round_ >= kRoundsBeforeSettling && (bestScore_ >= kIpv6Score || now >= settled_))
    return Progress::Found;
  rule_ = {.forceRelay = forceRelay};
  if (now >= nextRound_) sendRound(now);
  return Progress::Searching;
}

void Puncher::sendRound(Instant now) {
  const Bytes probe = link_.buildProbe(PacketType::Punch);
  if (rule_.probesHostAddresses()) punchCandidates(probe);
  const bool relayDue = rule_.forceRelay || now >= start_ + relayDelay();
  if (routes_.relay && !hasPath() && relayDue) contactRelay(probe);
  ++round_;
  nextRound_ = now + (round_ < kQuickRounds ? kQuickInterval : kSlowInterval);
}

void Puncher::punchCandidates(ByteView probe) const {
  const bool predict = round_ >= kRoundsBeforePredicting || conditions_.hostNat.isSymmetric();
  const auto offsets = predict ? buildSymmetricPortOffsets(round_, conditions_.hostNat.portStep)
                               : std::vector{-2, -1, 1, 2, 3, 4};
  for (const auto& [cand, addr, score] : routes_.candidates) {
    if (score <= bestScore_) continue;
    link_.sendRaw(probe, addr);
    if (!cand.isReflexive() || cand.v6) continue;
    for (const int offset : offsets) {
      const int port = cand.port + offset;
      if (port < kLowestGuessedPort || port > kHighestGuessedPort) continue;
      link_.sendRaw(probe, addr.withPort(static_cast<uint16_t>(port)));
    }
  }
}

bool Puncher::bothNatsRandom() const {
  return conditions_.ownNat.isRandomSymmetric() && conditions_.hostNat.isRandomSymmetric();
}

Micros Puncher::relayDelay() const {
  return conditions_.hasPublicAddress && !bothNatsRandom() ? kHopefulRelayDelay : kDoubtfulRelayDelay;
}

void Puncher::contactRelay(ByteView probe) {
  const int step = relayRound_++;
  if (step > 1 && step % kRoundsPerRelayContact != 0) return;
  if (step == 0) {
    reports_.status(rule_.forceRelay ? "正在连接 UDP 中继通道..." : "正在启用 UDP 中继兜底并继续尝试直连...");
    reports_.log("Relay", concat("Engaging UDP relay -> ", routes_.pathFrom(*routes_.relay).endpoint(),
                                 " (round=", round_, " forced=", rule_.forceRelay,
                                 " bothRandom=", bothNatsRandom(), ")"));
  }
  link_.sendThroughRelay(probe, *routes_.relay);
}

void Puncher::onDatagram(ByteSpan datagram, const platform::SocketAddress& from, Instant now) {
  const auto header = wire::PacketHeader::parse(datagram);
  if (!header || !isFromHost(*header, datagram)) return;
  const Path path = routes_.pathFrom(from);
  if (!rule_.mayTake(path.score)) return;
  if (path.score > bestScore_) select(path, now);
  if (header->type != PacketType::Punch) return;
  for (const auto answer : {PacketType::Punch, PacketType::PunchAck}) {
    link_.sendRaw(link_.buildProbe(answer), from);
  }
}

bool Puncher::isFromHost(const wire::PacketHeader& header, ByteSpan datagram) {
  if (header.type == PacketType::ConfigAck) return link_.open(datagram, header).has_value();
  const bool isPunch = header.type == PacketType::Punch || header.type == PacketType::PunchAck;
  return isPunch && link_.ownsProbe(header, datagram);
}

void Puncher::select(const Path& path, Instant now) {
  const bool viaRelay = path.score == kRelayScore;
  if (!hasPath()) settled_ = now + (viaRelay ? kRelaySettleTime : kDirectSettleTime);
  bestScore_ = path.score;
  link_.setPath(path);
  reports_.log(
      "P2P", concat(viaRelay ? "Relay" : "Direct", " selected -> ", path.endpoint(), " score=", path.score));
}

}  // namespace quorvane::transport
