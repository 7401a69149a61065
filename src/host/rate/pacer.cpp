#include "host/rate/pacer.h"

namespace quorvane::host {
namespace {

constexpr Micros kShortestSleep = 150us;
constexpr Micros kLongestSleep = 20ms;
constexpr Kbps kMinTarget = 1'500_kbps;
constexpr uint64_t kDirectGainPercent = 125;
/// A relay polices its limit, so there is little room above it.
constexpr uint64_t kRelayGainPercent = 108;

}  // namespace

Micros Pacer::waitBeforeSend(Instant now, Instant deadline) const {
  const Instant until = std::min({nextSend_, deadline, now + kLongestSleep});
  return until < now + kShortestSleep ? 0us : until - now;
}

void Pacer::onSend(size_t packetBytes, Kbps target, bool isRelay, Instant now) {
  const uint64_t gainPercent = isRelay ? kRelayGainPercent : kDirectGainPercent;
  const uint64_t bitsPerSecond = uint64_t{std::max(target, kMinTarget).value} * 1000 * gainPercent / 100;
  const Micros interval(uint64_t{packetBytes} * 8 * std::micro::den / bitsPerSecond);
  // Idle time earns no credit, so a frame never opens with a burst.
  nextSend_ = std::max(nextSend_, now) + std::max(interval, 1us);
}

}  // namespace quorvane::host
