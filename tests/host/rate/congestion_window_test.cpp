/*
 * Checks how a congestion window grows, holds or shrinks with each acknowledgement, and which
 * rates it derives from that. A small helper sends a packet, moves its own clock on by the
 * round-trip time and acknowledges the packet, so results are exact and no real time passes.
 */
#include "host/rate/congestion_window.h"

#include <gtest/gtest.h>

#include "wire/feedback_records.h"

namespace quorvane::host {
namespace {

using Ack = wire::TransportAckData;

constexpr uint64_t kInitial = 262'144;

struct Flow {
  /// Sends one packet, has it acknowledged after `rtt`, and gives the window.
  uint64_t roundTrip(uint32_t bytes, Ack ack = {}) {
    window.onPacketSent(ack.baseSeq = ++seq, bytes, now);
    window.handleTransportAck(ack, path, std::nullopt, tuning, now += rtt);
    return window.cwndBytes();
  }
  uint64_t settle(Ack ack) {
    for (int i = 0; i < 100; ++i) roundTrip(100'000, ack);
    return window.cwndBytes();
  }
  // Sends packets that are never acknowledged, then skips 200 sequence numbers so that the next
  // acknowledgement lies far beyond them.
  void lose(int packets) {
    for (int i = 0; i < packets; ++i) window.onPacketSent(++seq, 1000, now);
    seq += 200;
  }

  CongestionWindow window;
  PathLimits path{.configured = 50'000_kbps};
  WindowTuning tuning;
  Millis rtt = 40ms;
  uint32_t seq = 0;
  Instant now;
};

TEST(CongestionWindow, AnswersEachKindOfAcknowledgement) {
  // At 40 ms the window grows below 33'000 us of queueing, holds up to 55'000 and shrinks beyond
  // that. A delay cut leaves 88% (262'144 to 230'686) and a loss cut 78% (204'472); with both
  // flags the deeper cut applies. Two lost packets still allow growth, three count as loss.
  const struct {
    int lost;
    uint32_t ackedBytes;
    Ack ack;
    uint64_t window;
  } cases[] = {
      {0, 1'000, {}, kInitial + 1'200},
      {2, 10'000, {.queueDelayUs = 32'999}, kInitial + 5'000},
      {0, 1'000, {.queueDelayUs = 33'000}, kInitial},
      {0, 1'000, {.queueDelayUs = 55'000}, kInitial},
      {0, 1'000, {.queueDelayUs = 55'001}, 230'686},
      {0, 1'000, {.flags = Ack::kQueueDelayHigh}, 230'686},
      {0, 1'000, {.flags = Ack::kQueueDelayHigh | Ack::kSawLoss}, 204'472},
      {3, 1'000, {}, 204'472},
  };
  for (const auto& [lost, ackedBytes, ack, window] : cases) {
    Flow flow;
    flow.lose(lost);
    EXPECT_EQ(flow.roundTrip(ackedBytes, ack), window) << lost << " lost, delay " << ack.queueDelayUs;
  }
}

TEST(CongestionWindow, AShortPathToleratesLessQueueingToTheMicrosecond) {
  // At 25 ms growth ends at 15'000 us and cuts start just above 25'000. In whole milliseconds
  // 25'100 would read as 25 and be held.
  const std::pair<int32_t, uint64_t> cases[] = {
      {14'999, kInitial + 1'200}, {15'000, kInitial}, {25'000, kInitial},
      {25'100, 230'686},          {25'900, 230'686},  {26'000, 230'686},
  };
  for (const auto& [delay, window] : cases) {
    EXPECT_EQ(Flow{.rtt = 25ms}.roundTrip(1000, {.queueDelayUs = delay}), window) << delay;
  }
}

TEST(CongestionWindow, CutsOncePerIntervalDownToThePolicysFloor) {
  constexpr Ack kLoss{.flags = Ack::kSawLoss};
  Flow flow{.tuning = {.cwndMinKb = 32}, .rtt = 75ms};
  EXPECT_EQ(flow.roundTrip(1000, kLoss), 204'472U);
  // Only 75 ms after the first cut, so the window stays. The next one comes after 150 ms and cuts
  // again: 204'472 x 0.78 = 159'488.
  EXPECT_EQ(flow.roundTrip(1000, kLoss), 204'472U);
  EXPECT_EQ(flow.roundTrip(1000, kLoss), 159'488U);
  EXPECT_EQ(flow.settle(kLoss), 32'768U);
  // The floor of 32 KiB is 262'144 bits; sent over 75 ms, that is 3'495 kbit/s.
  EXPECT_EQ(flow.window.pacingTarget(10'000_kbps, flow.path, flow.now), 3'495_kbps);

  flow.rtt = 500ms;
  flow.roundTrip(1000, kLoss);
  // Over 500 ms the same window would carry only about 524 kbit/s, yet the advice does not go
  // below 2'000.
  EXPECT_EQ(flow.window.advisory(flow.now), 2'000_kbps);
}

TEST(CongestionWindow, GrowsToAMultipleOfTheBandwidthDelayProduct) {
  // 432'000 is 1.8 x 240'000 bytes, and the multiplier of 3.0 below gives 720'000 from the same
  // product. The long path stops at 1 MiB and the slow one rests at 128 KiB.
  EXPECT_EQ(Flow{}.settle({}), 432'000U);
  EXPECT_EQ(Flow{.rtt = 5ms}.settle({}), 288'000U);
  EXPECT_EQ(Flow{.rtt = 400ms}.settle({}), 1'048'576U);
  EXPECT_EQ(Flow{.path = {3'000_kbps}}.settle({}), 131'072U);
  EXPECT_EQ(Flow{.tuning = {.cwndBdpMultiplier = 3.0}}.settle({}), 720'000U);
  EXPECT_EQ(Flow{.tuning = {.cwndMinKb = 256}}.settle({}), 524'288U);
}

TEST(CongestionWindow, AdvisesOnlyWhileAcknowledgementsKeepArriving) {
  Flow flow;
  EXPECT_FALSE(flow.window.advisory(flow.now));
  flow.roundTrip(1000);
  // Advice lasts for 1500 ms after the latest acknowledgement, that limit included.
  EXPECT_EQ(flow.window.advisory(flow.now + 1500ms), 32'000_kbps);
  EXPECT_FALSE(flow.window.advisory(flow.now + 1501ms));

  flow.window.setPeerSupportsTransportAck(false);
  EXPECT_FALSE(flow.window.advisory(flow.now));
  flow.path.onRelay = true;
  // A new acknowledgement brings the advice back after support was switched off.
  flow.roundTrip(1000);
  EXPECT_EQ(flow.window.advisory(flow.now), 5'500_kbps);

  flow.window.reset();
  EXPECT_FALSE(flow.window.advisory(flow.now));
  EXPECT_EQ(flow.window.cwndBytes(), kInitial);
  // The relay limit comes from the path passed in, so it still applies after a reset.
  EXPECT_EQ(flow.window.pacingTarget(10'000_kbps, flow.path, flow.now), 5'500_kbps);
}

}  // namespace
}  // namespace quorvane::host
