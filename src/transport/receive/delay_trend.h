#pragma once

#include <optional>

#include "base/time.h"

namespace quorvane::transport {

/// Fits a line through the one-way delay of one report interval's bursts of video. A rising delay
/// shows a queue filling before anything is lost. Session thread only.
class DelayTrend {
 public:
  explicit DelayTrend(Instant intervalStart) : intervalStart_(intervalStart) {}

  /// `sent` is on the host's clock: when the frame was captured. `held` is how long the host held the
  /// frame before sending it, where its first fragment has said.
  void onFragment(Instant sent, Instant now, std::optional<Micros> held = std::nullopt);
  /// Microseconds of delay gained per second; 0 when there are too few samples to tell.
  [[nodiscard]] int32_t slope() const;

 private:
  struct Burst {
    Instant sent;
    Instant firstArrival;
    std::optional<Micros> held;
  };

  void addSample(Micros delay, Instant now);

  Instant intervalStart_;
  std::optional<Burst> burst_;
  bool timed_ = false;                ///< Frames say how long the host held them.
  std::optional<Micros> firstDelay_;  ///< Subtracted from all, to keep the sums small.
  double count_ = 0;
  double sumX_ = 0;
  double sumY_ = 0;
  double sumXx_ = 0;
  double sumXy_ = 0;
};

}  // namespace quorvane::transport
