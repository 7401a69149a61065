#include "host/rate/rate_controller.h"

#include "base/text.h"
#include "wire/feedback_records.h"

namespace quorvane::host {
namespace {

constexpr Micros kDecisionInterval = 500ms;
constexpr Micros kRttWindow = 10s;
constexpr Micros kBottleneckMemory = 20s;
constexpr Micros kBreakerOpenTime = 5s;
constexpr Micros kCleanRunBeforeClimb = 8s;
constexpr double kClimbFactor = 1.15;
constexpr double kLossSmoothing = 0.3;

constexpr Kbps kMinRate = 1'500_kbps;
constexpr Kbps kMaxVideoRate = 80'000_kbps;
/// At or below this rate a third parity costs more picture than it saves.
constexpr Kbps kNarrowPathRate = 5'500_kbps;

Kbps times(Kbps rate, double factor) {
  return {saturate<uint32_t>(static_cast<int64_t>(rate.value * factor))};
}

}  // namespace

/// How far a cut lowers the rate, and how far above the result the path's limit is then assumed to lie.
struct RateController::Cut {
  double factor;
  double headroom;
  Kbps floor;
};

/// What a report says about the path, from the worst verdict to the best.
struct RateController::Signals {
  static constexpr int kRisingDelayUsPerSecond = 2'500;
  static constexpr int kDecodeBacklog = 4;

  int lossPermille;
  double smoothedLossPermille;
  Millis rttDelta;
  bool delayRising;
  bool decoderBehind;

  /// So much is lost that parities would only add to the flood.
  [[nodiscard]] bool collapsed() const {
    return lossPermille >= 350 || smoothedLossPermille >= 350 || (lossPermille >= 250 && rttDelta >= 100ms);
  }
  [[nodiscard]] bool heavilyCongested() const {
    return lossPermille >= 40 || rttDelta >= 75ms || (delayRising && decoderBehind);
  }
  [[nodiscard]] bool mildlyCongested() const { return lossPermille >= 12 || rttDelta >= 35ms || delayRising; }
  [[nodiscard]] bool strained() const { return lossPermille >= 4 || rttDelta >= 19ms || decoderBehind; }
};

Kbps SendBudget::video() const {
  constexpr double kGroupFragments = 12;
  const double parities = std::clamp(fecLevel, 0, 4);
  return std::clamp(times(total, 1 - parities / (parities + kGroupFragments)), kMinRate, kMaxVideoRate);
}

RateController::RateController(LogSink log) : log_(std::move(log)) {}

void RateController::resetAbrState(Kbps base) {
  budget_ = {.total = base};
  minRtt_.reset();
  cleanSince_.reset();
  rttWindowEnd_ = nextDecision_ = bottleneckUntil_ = Instant::min();
}

void RateController::limitTo(Kbps ceiling) {
  budget_.total = std::min(budget_.total, ceiling);
}

std::optional<SendBudget> RateController::applyAbr(const wire::FeedbackData& report, const PathLimits& path,
                                                   std::optional<Kbps> advisory, Instant now) {
  constexpr Cut kHeavyCut{.factor = 0.72, .headroom = 1.1, .floor = kMinRate};
  constexpr Cut kMildCut{.factor = 0.88, .headroom = 1.12, .floor = kMinRate};

  trackMinRtt(Millis(report.rttMs), now);
  if (now < nextDecision_) return std::nullopt;
  nextDecision_ = now + kDecisionInterval;

  const double lossWeight = smoothedLossPermille_ == 0 ? 1 : kLossSmoothing;
  smoothedLossPermille_ = lossWeight * report.lossPermille + (1 - lossWeight) * smoothedLossPermille_;
  const Signals signals{.lossPermille = report.lossPermille,
                        .smoothedLossPermille = smoothedLossPermille_,
                        .rttDelta = Millis(report.rttMs) - *minRtt_,
                        .delayRising = report.owdSlope > Signals::kRisingDelayUsPerSecond,
                        .decoderBehind = report.decodeQueueDepth >= Signals::kDecodeBacklog};
  const int maxFec = path.onRelay || budget_.total <= kNarrowPathRate ? 2 : 3;

  if (signals.collapsed()) return tripBreaker(signals, now);
  if (signals.heavilyCongested()) return cut(kHeavyCut, std::min(budget_.fecLevel + 1, maxFec), now);
  if (signals.mildlyCongested()) return cut(kMildCut, std::clamp(budget_.fecLevel, 1, maxFec), now);
  if (!signals.strained()) return climb(ceiling(path, advisory, now), now);
  cleanSince_.reset();
  return std::nullopt;
}

void RateController::trackMinRtt(Millis rtt, Instant now) {
  if (now > rttWindowEnd_) {
    minRtt_ = rtt;
    rttWindowEnd_ = now + kRttWindow;
  } else if (rtt != 0ms) {
    minRtt_ = std::min(*minRtt_, rtt);
  }
}

Kbps RateController::ceiling(const PathLimits& path, std::optional<Kbps> advisory, Instant now) const {
  constexpr uint32_t kAdvisoryWeightPercent = 30;
  const Kbps limit = now < bottleneckUntil_ ? std::min(path.ceiling(), bottleneck_) : path.ceiling();
  if (!advisory || *advisory < kMinRate || *advisory >= limit) return limit;
  return *advisory + (limit - *advisory).percent(100 - kAdvisoryWeightPercent);
}

SendBudget RateController::tripBreaker(const Signals& signals, Instant now) {
  breakerOpenUntil_ = now + kBreakerOpenTime;
  const SendBudget budget = cut({.factor = 0.65, .headroom = 1.05, .floor = 1'200_kbps}, 0, now);
  log_("FEC/Breaker", concat("Tripped FEC circuit breaker (lossPm=", signals.lossPermille,
                             ", ewma=", static_cast<int>(signals.smoothedLossPermille), ", rttDelta=",
                             signals.rttDelta.count(), "ms) -> fec=0 bitrate=", budget.total.value, "kbps"));
  return budget;
}

SendBudget RateController::cut(const Cut& rule, int fecLevel, Instant now) {
  const Kbps total = std::max(times(budget_.total, rule.factor), rule.floor);
  bottleneck_ = times(total, rule.headroom);
  bottleneckUntil_ = now + kBottleneckMemory;
  cleanSince_.reset();
  return adopt(total, fecLevel, now);
}

std::optional<SendBudget> RateController::climb(Kbps ceiling, Instant now) {
  if (!cleanSince_) cleanSince_ = now;
  if (now < *cleanSince_ + kCleanRunBeforeClimb || budget_.total >= ceiling) return std::nullopt;
  cleanSince_ = now;
  return adopt(std::min(ceiling, times(budget_.total, kClimbFactor)), 1, now);
}

SendBudget RateController::adopt(Kbps total, int fecLevel, Instant now) {
  budget_ = {.total = total, .fecLevel = now < breakerOpenUntil_ ? 0 : fecLevel};
  return budget_;
}

}  // namespace quorvane::host
