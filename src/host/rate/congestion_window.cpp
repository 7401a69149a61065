#include "host/rate/congestion_window.h"

#include <cmath>

#include "wire/feedback_records.h"

namespace quorvane::host {
namespace {

constexpr uint64_t kKiB = 1024;
constexpr uint64_t kMinGrowthBytes = 1'200;
constexpr uint32_t kToleratedLosses = 2;
constexpr double kLossCutFactor = 0.78;
constexpr double kDelayCutFactor = 0.88;
constexpr Micros kCutInterval = 150ms;

constexpr Millis kAssumedRtt = 35ms;
constexpr Millis kMinRtt = 15ms;
constexpr Millis kMaxCredibleRtt = 998ms;

constexpr Kbps kMinAdvisory = 2'000_kbps;
constexpr Kbps kMaxAdvisory = 32'000_kbps;
constexpr Micros kAdvisoryLifetime = 1500ms;

Millis estimateRtt(std::optional<Millis> minRtt) {
  return minRtt && *minRtt <= kMaxCredibleRtt ? std::max(*minRtt, kMinRtt) : kAssumedRtt;
}

/// How much queueing the path may show before the window shrinks.
Millis delayLimit(Millis rtt) {
  return rtt <= 25ms ? 25ms : 55ms;
}

/// A multiple of the bandwidth-delay product, allowing for the time that acknowledgements are held back.
uint64_t windowCap(Millis rtt, Kbps ceiling, const WindowTuning& tuning) {
  constexpr Millis kAckDelay = 20ms;
  constexpr Kbps kMinAssumedRate = 8'000_kbps;
  const auto delayMs = static_cast<uint64_t>((std::max(rtt, kAckDelay) + kAckDelay).count());
  const uint64_t bdpBytes = delayMs * std::clamp(ceiling, kMinAssumedRate, kMaxAdvisory).value / 8;
  const auto percent = static_cast<uint64_t>(std::llround(tuning.cwndBdpMultiplier * 100));
  return std::max({std::min(bdpBytes * percent / 100, 1024 * kKiB), 2 * kKiB * tuning.cwndMinKb, 128 * kKiB});
}

}  // namespace

void CongestionWindow::reset() {
  tracker_.reset();
  cwndBytes_ = kInitialBytes;
  nextCut_ = advisoryUntil_ = Instant::min();
}

void CongestionWindow::handleTransportAck(const wire::TransportAckData& tack, const PathLimits& path,
                                          std::optional<Millis> minRtt, const WindowTuning& tuning,
                                          Instant now) {
  const Millis estimate = estimateRtt(minRtt);
  const wire::AckResult settled = tracker_.onTransportAck(tack, now, estimate);
  const Millis rtt = settled.rttSample > 0ms ? settled.rttSample : estimate;
  // Not rounded to whole milliseconds, which would let 25.9 ms pass a limit of 25.
  const std::chrono::duration<double, std::milli> queueing = Micros(tack.queueDelayUs);

  if (settled.lostPackets > kToleratedLosses || tack.has(wire::TransportAckData::kSawLoss)) {
    cut(kLossCutFactor, tuning, now);
  } else if (queueing > delayLimit(rtt) || tack.has(wire::TransportAckData::kQueueDelayHigh)) {
    cut(kDelayCutFactor, tuning, now);
  } else if (settled.ackedBytes > 0 && queueing < delayLimit(rtt) * 3 / 5) {
    grow(settled.ackedBytes, windowCap(rtt, path.ceiling(), tuning));
  }

  const Kbps windowRate{
      saturate<uint32_t>(cwndBytes_ * 8 / static_cast<uint64_t>(std::max(rtt, kMinRtt).count()))};
  advisory_ = std::clamp(std::min(windowRate, path.ceiling()), kMinAdvisory, kMaxAdvisory);
  advisoryUntil_ = now + kAdvisoryLifetime;
  peerSupportsTransportAck_ = true;
}

std::optional<Kbps> CongestionWindow::advisory(Instant now) const {
  if (!peerSupportsTransportAck_ || now > advisoryUntil_) return std::nullopt;
  return advisory_;
}

Kbps CongestionWindow::pacingTarget(Kbps current, const PathLimits& path, Instant now) const {
  return std::min(path.withRelayCap(current), advisory(now).value_or(current));
}

void CongestionWindow::grow(uint64_t ackedBytes, uint64_t cap) {
  cwndBytes_ = std::min(cap, cwndBytes_ + std::max(kMinGrowthBytes, ackedBytes / 2));
}

void CongestionWindow::cut(double factor, const WindowTuning& tuning, Instant now) {
  if (now < nextCut_) return;
  nextCut_ = now + kCutInterval;
  cwndBytes_ =
      std::max(static_cast<uint64_t>(static_cast<double>(cwndBytes_) * factor), kKiB * tuning.cwndMinKb);
}

}  // namespace quorvane::host
