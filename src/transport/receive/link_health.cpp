#include "transport/receive/link_health.h"

#include <utility>

#include "base/text.h"

namespace quorvane::transport {
namespace {

constexpr Micros kPingAfter = 800ms;
constexpr Micros kPingInterval = 300ms;
constexpr Micros kProbeAfter = 1200ms;
constexpr Micros kRepunchAfter = 1800ms;
constexpr Micros kRepunchInterval = 1500ms;
constexpr Micros kUpgradeProbeInterval = 5s;
constexpr Micros kNetworkChangeGrace = 2s;

}  // namespace

LinkHealth::LinkHealth(const LinkState& link, PacketSender& sender, LogSink log, bool hasCandidates,
                       Instant now)
    : link_(link), sender_(sender), log_(std::move(log)), hasCandidates_(hasCandidates), lastRound_(now) {}

bool LinkHealth::lostAfterNetworkChange(Instant now) {
  if (!link_.p2pMode || !networkChanged_ || now < *networkChanged_ + kNetworkChangeGrace) return false;

  // Probes do not count: their answers may come over a path that the session is not using.
  const Instant changed = *std::exchange(networkChanged_, std::nullopt);
  if (link_.lastOpened >= changed) return false;
  return true;
}

LinkHealth::Probes LinkHealth::poll(Requests requests, Instant now) {
  Probes probes;
  if (link_.connected) answerSilence(probes, now);
  if (link_.p2pMode) probes.round = dueRound(requests, now);
  return probes;
}

void LinkHealth::answerSilence(Probes& probes, Instant now) {
  const Micros silence = now - link_.lastHeard;
  if (silence < kPingAfter) return;

  if (silence < kRepunchAfter) {
    if (!hasElapsed(kPingInterval, lastSilencePing_, now)) return;
    lastSilencePing_ = now;
    sender_.sendControlPacket(wire::PacketType::KeepAlive, {});
    probes.activePath = link_.p2pMode && silence >= kProbeAfter;
  } else if (link_.p2pMode && hasElapsed(kRepunchInterval, lastRepunch_, now)) {
    lastRepunch_ = now;
    log_("P2P", concat("Link silent >=1.8s (", silence / 1ms, "ms), triggering fast P2P re-punch..."));
    probes.repunch = true;
  }
}

LinkHealth::ProbeRound LinkHealth::dueRound(Requests requests, Instant now) {
  const bool wantsUpgrade =
      link_.connected && !isDirect(link_.pathScore) && !requests.forceRelay && hasCandidates_;
  if (!requests.reprobe && !(wantsUpgrade && now >= lastRound_ + kUpgradeProbeInterval))
    return ProbeRound::None;
  lastRound_ = now;
  return requests.reprobe ? ProbeRound::Punch : ProbeRound::PathProbe;
}

}  // namespace quorvane::transport
