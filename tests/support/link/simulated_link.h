#pragma once

#include <map>
#include <optional>
#include <random>

#include "base/bytes.h"
#include "base/time.h"
#include "base/units.h"

namespace quorvane::test {

/// How a network treats the datagrams of one direction.
struct LinkConditions {
  Micros delay = 10ms;
  Micros jitter = 0us;    ///< Extra delay, up to this much, that keeps the order.
  double loss = 0;        ///< The chance that a datagram starts a run of losses.
  int burstLength = 1;    ///< The length of such a run.
  double reordering = 0;  ///< The chance that a datagram is held back for `reorderDelay`.
  Micros reorderDelay = 2ms;
  double duplication = 0;
  std::optional<Kbps> bottleneck;
  Micros bottleneckQueue = 100ms;  ///< What would wait longer than this is dropped.
};

/// One direction of a network path, in simulated time. The same seed gives the same run everywhere.
class SimulatedLink {
 public:
  SimulatedLink(const LinkConditions& initial, uint32_t seed) : conditions(initial), random_(seed) {}

  /// False when the datagram will not arrive.
  bool send(ByteView datagram, Instant now);
  /// The next datagram that has arrived by `now`.
  [[nodiscard]] std::optional<Bytes> receive(Instant now);

  /// A blackout: nothing that is sent before `end` arrives.
  void dropAllUntil(Instant end) { blackoutEnd_ = end; }

  LinkConditions conditions;

 private:
  /// From 0 up to 1. The standard distributions differ between libraries.
  double draw() { return static_cast<double>(random_()) / (static_cast<double>(std::mt19937::max()) + 1); }
  [[nodiscard]] bool isLost(Instant now);
  /// When the datagram has got through, if there is room for it.
  [[nodiscard]] std::optional<Instant> passBottleneck(size_t size, Instant now);

  std::mt19937 random_;
  std::multimap<Instant, Bytes> inFlight_;
  Instant blackoutEnd_;
  Instant bottleneckFree_;
  Instant lastArrival_;
  int lossesLeft_ = 0;
};

}  // namespace quorvane::test
