#include "transport/receive/delay_trend.h"

#include <algorithm>

namespace quorvane::transport {
namespace {

constexpr Micros kBurstLength = 5ms;
/// After a longer pause the queue has had time to drain, so the bursts are not comparable.
constexpr Micros kMaxBurstSpacing = 20ms;
constexpr double kMinSamples = 4;
constexpr double kMinSpread = 1e-6;
constexpr double kMaxSlope = 200'000;

}  // namespace

// A burst is timed by its first fragment. The later ones are spread by the host's pacing, which takes
// longer as frames grow: timed by them, every rise in the bit rate would look like a queue, and cut
// the rate again. A resent fragment, late by design, would look like one too. For the same reason the
// time that the host held the frame, capturing and encoding it, is left out where the frame says it: a
// keyframe that takes long to encode is no queue on the path, and cutting the rate for it would only
// bring the next keyframe. Where frames say it, a burst whose saying was lost is left out whole, as its
// delay would hold what the others' do not.
void DelayTrend::onFragment(Instant sent, Instant now, std::optional<Micros> held) {
  timed_ = timed_ || held.has_value();
  if (burst_ && sent < burst_->sent + kBurstLength) {
    // Only the burst's own frame: a resent fragment of an older one carries that one's time.
    if (held && sent == burst_->sent) burst_->held = held;
    return;
  }
  if (burst_ && sent <= burst_->sent + kMaxBurstSpacing && (burst_->held || !timed_)) {
    addSample(burst_->firstArrival - burst_->sent - burst_->held.value_or(Micros{}), now);
  }
  burst_ = Burst{.sent = sent, .firstArrival = now, .held = held};
}

void DelayTrend::addSample(Micros delay, Instant now) {
  if (!firstDelay_) firstDelay_ = delay;
  const double x = std::chrono::duration<double>(now - intervalStart_).count();
  const auto y = static_cast<double>((delay - *firstDelay_).count());
  count_ += 1;
  sumX_ += x;
  sumY_ += y;
  sumXx_ += x * x;
  sumXy_ += x * y;
}

int32_t DelayTrend::slope() const {
  const double spread = count_ * sumXx_ - sumX_ * sumX_;
  if (count_ < kMinSamples || spread <= kMinSpread) return 0;
  return static_cast<int32_t>(std::clamp((count_ * sumXy_ - sumX_ * sumY_) / spread, -kMaxSlope, kMaxSlope));
}

}  // namespace quorvane::transport
