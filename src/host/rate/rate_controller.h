#pragma once

#include <optional>

#include "base/log.h"
#include "base/time.h"
#include "host/rate/path_limits.h"

namespace quorvane::wire {
struct FeedbackData;
}

namespace quorvane::host {

/// A total sending rate, and how much of it goes to parities.
struct SendBudget {
  Kbps total;
  int fecLevel = 1;  ///< Parities for every twelve fragments.

  /// What is left for the encoder.
  [[nodiscard]] Kbps video() const;

  friend bool operator==(SendBudget, SendBudget) = default;
};

/// Chooses the sending rate and FEC level from the viewer's reports: it cuts at once on loss or delay,
/// and climbs only after a long clean run. One thread at a time.
class RateController {
 public:
  explicit RateController(LogSink log);

  /// Starts again from `base`. The smoothed loss and an open FEC breaker are kept.
  void resetAbrState(Kbps base);
  /// Brings the rate down to `ceiling` when it is above, and keeps all that the reports have taught.
  void limitTo(Kbps ceiling);
  /// The new budget, whose `video()` goes to the encoder; nothing while the present one stands.
  /// `advisory` is the congestion window's.
  [[nodiscard]] std::optional<SendBudget> applyAbr(const wire::FeedbackData& report, const PathLimits& path,
                                                   std::optional<Kbps> advisory, Instant now);

  [[nodiscard]] Kbps currentBitrate() const { return budget_.total; }
  /// Zero while the breaker is open.
  [[nodiscard]] int fecLevel(Instant now) const { return now < breakerOpenUntil_ ? 0 : budget_.fecLevel; }
  /// The smallest round-trip time of the present ten-second window.
  [[nodiscard]] std::optional<Millis> minRtt() const { return minRtt_; }

 private:
  struct Cut;
  struct Signals;

  void trackMinRtt(Millis rtt, Instant now);
  [[nodiscard]] Kbps ceiling(const PathLimits& path, std::optional<Kbps> advisory, Instant now) const;
  SendBudget tripBreaker(const Signals& signals, Instant now);
  SendBudget cut(const Cut& rule, int fecLevel, Instant now);
  std::optional<SendBudget> climb(Kbps ceiling, Instant now);
  SendBudget adopt(Kbps total, int fecLevel, Instant now);

  LogSink log_;
  SendBudget budget_{.total = 12'000_kbps};
  std::optional<Millis> minRtt_;
  Instant rttWindowEnd_ = Instant::min();
  Instant nextDecision_ = Instant::min();
  Kbps bottleneck_;
  Instant bottleneckUntil_ = Instant::min();
  std::optional<Instant> cleanSince_;
  double smoothedLossPermille_ = 0;
  Instant breakerOpenUntil_ = Instant::min();
};

}  // namespace quorvane::host
