#include "transport/receive/quality_ramp.h"

#include "base/text.h"

namespace quorvane::transport {
namespace {

using Config = QualityRamp::Config;

constexpr uint16_t kWideAreaFps = 60;
constexpr Kbps kWideAreaBitrate = 20000_kbps;
constexpr Kbps kFinalBitrate = 32000_kbps;

// What the light configuration has to show before it is raised.
constexpr int64_t kFastStageFrames = 15;
constexpr Micros kFastStageTime = 1500ms;
constexpr Micros kCalmAfterHardRecovery = 1200ms;

// And the wide-area one.
constexpr int64_t kWideAreaFrames = 60;
constexpr Micros kWideAreaTime = 5s;
constexpr Micros kCalmAfterTrouble = 4s;

bool sameQuality(const Config& a, const Config& b) {
  return a.width == b.width && a.height == b.height && a.fps == b.fps && a.bitrateKbps == b.bitrateKbps;
}

Config wideAreaTarget(Config requested) {
  requested.fps = std::min(requested.fps, kWideAreaFps);
  requested.bitrateKbps = std::min(requested.bitrateKbps, kWideAreaBitrate);
  return requested;
}

Config finalTarget(Config requested) {
  requested.bitrateKbps = std::min(requested.bitrateKbps, kFinalBitrate);
  return requested;
}

bool isInflated(Millis rtt, Millis best) {
  return rtt > best + std::max(best / 2, 45ms);
}

}  // namespace

QualityRamp::QualityRamp(const StartupConfigs& configs, const LinkState& link, LogSink log)
    : link_(link),
      log_(std::move(log)),
      requested_(configs.requested),
      relayCap_(configs.relayCap),
      stageConfig_(configs.sent),
      stage_(configs.fastFirstFrame ? Stage::FastFirstFrame : Stage::Done) {}

std::optional<Config> QualityRamp::onReportTick(const Config& active, const VideoProgress& progress,
                                                Instant now) {
  if (!sameQuality(active, stageConfig_)) stage_ = Stage::Done;
  switch (stage_) {
    case Stage::FastFirstFrame:
      return leaveFastFirstFrame(progress, now);
    case Stage::WideArea:
      return leaveWideArea(progress, now);
    case Stage::Done:
      break;
  }
  return std::nullopt;
}

std::optional<Config> QualityRamp::onPathSwitched(const Config& active, int oldScore, Instant now) {
  if (isDirect(oldScore) || !isDirect(link_.pathScore) || !sameQuality(active, stageConfig_))
    return std::nullopt;
  return isLan(link_.pathScore) ? finishWith(requested_) : enterWideArea(std::nullopt, now);
}

std::optional<Config> QualityRamp::leaveFastFirstFrame(const VideoProgress& progress, Instant now) {
  const bool proven = progress.framesDelivered >= kFastStageFrames &&
                      hasElapsed(kFastStageTime, progress.firstFrame, now) &&
                      hasElapsed(kCalmAfterHardRecovery, progress.lastHardRecovery, now);
  if (!proven) return std::nullopt;

  if (isRelayed(link_.pathScore)) {
    stage_ = Stage::Done;
    if (sameQuality(stageConfig_, relayCap_)) return std::nullopt;
    announce("Relay steady clarity cap", relayCap_);
    return finishWith(relayCap_);
  }

  const Config target = wideAreaTarget(requested_);
  if (sameQuality(target, requested_)) {
    announce("WAN P2P steady", target);
    return finishWith(target);
  }
  announce("WAN P2P Stage 1->2", target);
  return enterWideArea(link_.rtt > 0ms ? std::optional(link_.rtt) : std::nullopt, now);
}

std::optional<Config> QualityRamp::leaveWideArea(const VideoProgress& progress, Instant now) {
  if (isRelayed(link_.pathScore)) return finishWith(relayCap_);

  if (link_.rtt > 0ms) bestRtt_ = std::min(bestRtt_.value_or(link_.rtt), link_.rtt);
  if (bestRtt_ && isInflated(link_.rtt, *bestRtt_)) lastRttInflation_ = now;

  const bool proven = progress.framesDelivered >= kWideAreaFrames && now >= wideAreaStart_ + kWideAreaTime &&
                      hasElapsed(kCalmAfterTrouble, lastRttInflation_, now) &&
                      hasElapsed(kCalmAfterTrouble, progress.lastHardRecovery, now);
  if (!proven) return std::nullopt;

  const Config target = finalTarget(requested_);
  announce("WAN P2P Stage 2->3", target);
  return finishWith(target);
}

Config QualityRamp::enterWideArea(std::optional<Millis> bestRtt, Instant now) {
  stage_ = Stage::WideArea;
  wideAreaStart_ = now;
  bestRtt_ = bestRtt;
  lastRttInflation_.reset();
  return stageConfig_ = wideAreaTarget(requested_);
}

Config QualityRamp::finishWith(const Config& config) {
  stage_ = Stage::Done;
  return stageConfig_ = config;
}

void QualityRamp::announce(std::string_view step, const Config& config) const {
  log_("StartupQuality", concat(step, " -> ", config.width, "x", config.height, "@", config.fps, "Hz ",
                                config.bitrateKbps.value, "kbps"));
}

}  // namespace quorvane::transport
