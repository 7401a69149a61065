#include "wire/inflight_ack_tracker.h"

#include <gtest/gtest.h>

#include "wire/feedback_records.h"

namespace quorvane::wire {
namespace {

constexpr Instant kStart{100s};

TEST(InflightAckTracker, SettlesAcrossTheSequenceWrapAndUntrackedGaps) {
  MacInflightAckTracker tracker;
  tracker.onPacketSent(0xFFFF'FFFE, 100, kStart);
  tracker.onPacketSent(1, 200, kStart);
  tracker.onPacketSent(3, 400, kStart + 5ms);
  tracker.onPacketSent(4, 800, kStart + 5ms);

  EXPECT_EQ(tracker.onTransportAck({.baseSeq = 0xFFFF'FFF0}, kStart + 1s, 35ms).lostPackets, 0U);
  const AckResult first = tracker.onTransportAck({.baseSeq = 3, .masks = {0b10000}}, kStart + 45ms, 35ms);
  EXPECT_EQ(first.ackedBytes, 500U);
  EXPECT_EQ(first.rttSample, 40ms);
  EXPECT_EQ(tracker.bytesInFlight(), 1000U);

  // The packet that was overtaken arrives after all, and gives no sample.
  const AckResult second = tracker.onTransportAck({.baseSeq = 3, .masks = {0b10010}}, kStart + 60ms, 35ms);
  EXPECT_EQ(second.ackedBytes, 200U);
  EXPECT_EQ(second.rttSample, 0ms);
  EXPECT_EQ(first.lostPackets + second.lostPackets, 0U);
}

TEST(InflightAckTracker, AGapIsLostOnceItIsTooOldOrBeyondTheMasks) {
  constexpr uint16_t kExtended = TransportAckData::kExtendedMasks;
  const struct {
    uint32_t behind;
    uint16_t flags;
    Micros age;
    Millis rtt;
    uint32_t lost;
  } cases[] = {
      {32, 0, 300ms, 74ms, 0},        {32, 0, 301ms, 74ms, 1}, {20, 0, 400ms, 100ms, 0},
      {20, 0, 401ms, 100ms, 1},       {33, 0, 1ms, 35ms, 1},   {128, kExtended, 1ms, 35ms, 0},
      {129, kExtended, 1ms, 35ms, 1},
  };
  for (const auto& [behind, flags, age, rtt, lost] : cases) {
    MacInflightAckTracker tracker;
    tracker.onPacketSent(7, 100, kStart);
    EXPECT_EQ(tracker.onTransportAck({.baseSeq = 7 + behind, .flags = flags}, kStart + age, rtt).lostPackets,
              lost)
        << behind << " behind after " << age.count() << " us";
    EXPECT_EQ(tracker.bytesInFlight(), lost ? 0U : 100U);
  }
}

TEST(InflightAckTracker, AShortAcknowledgementReachesBackOnlyAsFarAsItsOneMask) {
  const auto sent = TransportAckData{.baseSeq = 47, .flags = TransportAckData::kExtendedMasks}.serialize();
  const auto shortAck = TransportAckData::parse(ByteView(sent).first(16)).value();
  MacInflightAckTracker tracker;
  tracker.onPacketSent(7, 100, kStart);
  EXPECT_EQ(tracker.onTransportAck(shortAck, kStart + 1ms, 35ms).lostPackets, 1U);
}

TEST(InflightAckTracker, BoundsItsRoundTripSamples) {
  for (const auto& [age, sample] :
       {std::pair<Micros, Millis>{-5ms, 0ms}, {999us, 0ms}, {1999us, 1ms}, {9s, 5s}}) {
    MacInflightAckTracker tracker;
    tracker.onPacketSent(1, 100, kStart);
    EXPECT_EQ(tracker.onTransportAck({.baseSeq = 1}, kStart + age, 35ms).rttSample, sample);
  }
}

TEST(InflightAckTracker, CatchesUpAfterAnOutageLongerThanItsRing) {
  MacInflightAckTracker tracker;
  for (uint32_t seq = 1; seq <= 5000; ++seq) tracker.onPacketSent(seq, 10, kStart);
  EXPECT_EQ(tracker.bytesInFlight(), 2048U * 10);

  uint32_t lost = 0;
  for (int i = 0; i < 3; ++i)
    lost += tracker.onTransportAck({.baseSeq = 5000}, kStart + 3s, 35ms).lostPackets;
  EXPECT_EQ(lost, 2047U);
  EXPECT_EQ(tracker.bytesInFlight(), 0U);
}

}  // namespace
}  // namespace quorvane::wire
