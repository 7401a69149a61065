#include "support/link/simulated_link.h"

namespace quorvane::test {

bool SimulatedLink::send(ByteView datagram, Instant now) {
  if (isLost(now)) return false;
  const auto through = passBottleneck(datagram.size(), now);
  if (!through) return false;

  const auto jitter = std::chrono::duration_cast<Micros>(conditions.jitter * draw());
  Instant arrival = lastArrival_ = std::max(lastArrival_, *through + conditions.delay + jitter);
  if (draw() < conditions.reordering) arrival += conditions.reorderDelay;
  inFlight_.emplace(arrival, toBytes(datagram));
  if (draw() < conditions.duplication) inFlight_.emplace(arrival, toBytes(datagram));
  return true;
}

std::optional<Bytes> SimulatedLink::receive(Instant now) {
  if (inFlight_.empty() || inFlight_.begin()->first > now) return std::nullopt;
  return std::move(inFlight_.extract(inFlight_.begin()).mapped());
}

bool SimulatedLink::isLost(Instant now) {
  if (now < blackoutEnd_) return true;
  if (lossesLeft_ == 0 && draw() < conditions.loss) lossesLeft_ = conditions.burstLength;
  if (lossesLeft_ == 0) return false;
  --lossesLeft_;
  return true;
}

std::optional<Instant> SimulatedLink::passBottleneck(size_t size, Instant now) {
  if (!conditions.bottleneck) return now;
  if (bottleneckFree_ > now + conditions.bottleneckQueue) return std::nullopt;
  bottleneckFree_ = std::max(bottleneckFree_, now) + Micros(size * 8000 / conditions.bottleneck->value);
  return bottleneckFree_;
}

}  // namespace quorvane::test
