/*
 * Checks what the receiving side reports to the host and how it reacts to the state of the link:
 * acknowledgements, the delay trend, probing in silence and the stepwise raising of the requested
 * quality. Time is simulated: tests advance now and pass it on, so exact milliseconds can be
 * expected. Host timestamps run on a clock of their own, hence only changes in the delay carry
 * meaning. Tests on the receiver feed it packets and then take what it sent from the sender, by
 * packet type.
 */
#include "receiver_fixture.h"
#include "transport/receive/delay_trend.h"
#include "transport/receive/link_health.h"
#include "transport/receive/transport_acker.h"

namespace quorvane::transport {
namespace {

using wire::TransportAckData;
using Feedback = ReceiverTest;

TEST_F(Feedback, RepeatsTheConfigurationUntilTheHostAnswers) {
  const std::map<Millis, std::vector<int64_t>> timesByRtt{
      {0ms, {800, 2300, 5300, 8300}}, {500ms, {1000, 2500, 5500, 8500}}, {1200ms, {2400, 5400, 8400}}};
  // The first repeat comes after twice the round trip, but not before 800 ms: 2 x 500 gives 1000
  // and 2 x 1200 gives 2400. The gaps then settle at 3 s. SetUp() gives each round a fresh
  // receiver.
  for (const auto& [rtt, times] : timesByRtt) {
    SetUp();
    receivePong(rtt);
    EXPECT_EQ(timesOf(PacketType::ConfigRequest, 9s), times);
  }
  // A frame counts as the answer too: the receiver of the last round, which was still repeating,
  // falls silent.
  receiveFrame(1, kKey);
  EXPECT_THAT(timesOf(PacketType::ConfigRequest, 9s), IsEmpty());
}

TEST_F(Feedback, KeepsAliveButReportsOnlyOnceConnected) {
  EXPECT_THAT(timesOf(PacketType::KeepAlive, 1200ms), ElementsAre(1, 501, 1001));
  EXPECT_EQ(sender.count(PacketType::Feedback), 0u);

  receivePong(30ms);
  // A negative round trip is impossible and must be ignored, so the report still says 30.
  receivePong(-5ms);
  // 125,000 bytes are 1000 kbit; reported as 2000 kbps, they were spread over half a second.
  receiver->onDatagram(125'000);
  const auto report = nextReport();
  EXPECT_EQ(report.rttMs, 30);
  EXPECT_EQ(report.rxKbps, 2000_kbps);
}

class Acks : public testing::Test {
 protected:
  // Feeds packets of 1000 bytes, then moves the clock by the 20 ms after which an acknowledgement
  // is due. value() throws if none is.
  TransportAckData ackAfter(std::initializer_list<uint32_t> seqs) {
    for (const uint32_t seq : seqs) acker.onPacket({.seq = seq}, 1000, now);
    return acker.poll(link, 3, now += 20ms).value();
  }
  void receiveDelayed(Micros delay) {
    // The host's clock runs 500 s behind ours. That constant offset has to cancel out, leaving
    // only the given delay.
    acker.onPacket({.type = PacketType::VideoFragment, .timestampUs = toTimestampUs(now - 500s - delay)}, 100,
                   now);
  }

  Instant now{1000s};
  LinkState link{.pathScore = kPublicScore, .connected = true, .rtt = 100ms};
  // Initialized from now, which must therefore be declared before it.
  TransportAcker acker{now};
};

TEST_F(Acks, TellTheFateOfTheLast128Packets) {
  // Bit i of the masks stands for packet baseSeq - 1 - i. With base 5, bits 0 and 1 (packets 4 and
  // 3) are clear, while bits 2 and 3 (packets 2 and 1) are set.
  EXPECT_EQ(ackAfter({1, 2, 5}),
            (TransportAckData{.baseSeq = 5, .masks = {0b1100}, .rxKiB = 3, .flags = 0x010E}));
  // The late 7 fills bit 0, and earlier packets move up by the three that the base advanced. The
  // duplicate changes no bit but counts towards the received volume.
  EXPECT_EQ(ackAfter({8, 7, 7}),
            (TransportAckData{.baseSeq = 8, .masks = {0b1100101}, .rxKiB = 3, .flags = 0x010C}));
  // Seen from 136, packet 103 is bit 32, the lowest of the second word, and 8 is bit 127, the
  // last. Packet 7 would be bit 128 and falls out. The jump to 336 then clears everything.
  EXPECT_THAT(ackAfter({136, 103, 7}).masks, ElementsAre(0, 1, 0, 0x80000000));
  EXPECT_EQ(ackAfter({336}), (TransportAckData{.baseSeq = 336, .rxKiB = 1, .flags = 0x010C}));

  acker = TransportAcker(now);
  // Numbers wrap around: 1 is newer than 0xFFFFFFFF, which lies two behind it and takes bit 1,
  // while the missing 0 leaves bit 0 clear.
  EXPECT_EQ(ackAfter({0xFFFFFFFF, 1}),
            (TransportAckData{.baseSeq = 1, .masks = {0b10}, .rxKiB = 2, .flags = 0x010C}));
}

TEST_F(Acks, ComeAfterAnIntervalOrSixteenPackets) {
  // Without a packet there is nothing to acknowledge, however long it has been.
  EXPECT_FALSE(acker.poll(link, 0, now + 1s));
  for (uint32_t seq = 1; seq <= 16; ++seq) {
    // Up to 15 packets have to wait for the interval to pass; the sixteenth makes the
    // acknowledgement due at once.
    EXPECT_FALSE(acker.poll(link, 0, now + 19ms));
    acker.onPacket({.seq = seq}, 100, now);
  }
  EXPECT_TRUE(acker.poll(link, 0, now));
}

TEST_F(Acks, MeasureTheQueueOnTheHostsClockAlone) {
  receiveDelayed(0ms);
  // This timestamp is close to our own clock, not 500 s behind. Taken for the host's, it would
  // shift the baseline and spoil the 30 ms measured next.
  acker.onPacket({.type = PacketType::Pong, .timestampUs = toTimestampUs(now - 20ms)}, 40, now);
  receiveDelayed(30ms);
  const TransportAckData onPublicPath = ackAfter({});
  EXPECT_EQ(onPublicPath.queueDelayUs, 30'000);
  EXPECT_FALSE(onPublicPath.has(TransportAckData::kQueueDelayHigh));

  // The same 30 ms that are tolerable on a public path count as high on a LAN.
  link.pathScore = kLanScore;
  receiveDelayed(30ms);
  EXPECT_TRUE(ackAfter({}).has(TransportAckData::kQueueDelayHigh));

  // After 30 s the old baseline has lapsed, so the steady 30 ms become the new one and read as no
  // queue.
  now += 30s;
  receiveDelayed(30ms);
  EXPECT_EQ(ackAfter({}).queueDelayUs, 0);
}

TEST(DelayTrend, FindsHowFastAQueueGrows) {
  struct Case {
    int frames;
    Micros sendSpacing;
    Micros arrivalSpacing;
    int32_t slope;
  };
  // The slope is the growth of the delay in millionths of the arrival time: 1 ms more every 16 ms
  // is 62,500. Growth of 8 ms in 16 would be 500,000 and is capped at 200,000. The last two rows
  // yield 0 although their delay grows.
  for (const Case& row :
       {Case{30, 16ms, 16ms, 0}, Case{30, 15ms, 16ms, 62'500}, Case{30, 17ms, 16ms, -62'500},
        Case{30, 8ms, 16ms, 200'000}, Case{4, 15ms, 16ms, 0}, Case{30, 33ms, 40ms, 0}}) {
    const Instant start{50s};
    DelayTrend trend(start);
    for (int frame = 0; frame < row.frames; ++frame) {
      for (const Micros offset : {0us, 300us}) {
        trend.onFragment(Instant(9000s + frame * row.sendSpacing),
                         start + frame * row.arrivalSpacing + offset);
      }
    }
    EXPECT_NEAR(trend.slope(), row.slope, 1);
  }
}

TEST(DelayTrend, FramesThatTakeLongerToSendAreNoQueue) {
  const Instant start{50s};
  DelayTrend trend(start);
  for (int frame = 0; frame < 30; ++frame) {
    const Instant sent(9000s + frame * 16ms);
    const Instant arrival = start + frame * 16ms;
    // Each frame is larger than the last, so its last fragment follows the first a little later.
    for (const Micros offset : {Micros(0), frame * 200us}) trend.onFragment(sent, arrival + offset);
  }
  EXPECT_EQ(trend.slope(), 0);
}

TEST(DelayTrend, FramesThatTheHostHeldLongerAreNoQueue) {
  enum class Told { Never, Always, ButTheKeyframesSayingIsLost, AndAnOldSayingIsResent };
  const Instant start{50s};
  // The frames take 3 ms to encode, but a keyframe near the end of the interval 60 ms.
  constexpr int kKeyframe = 27;
  const auto held = [](int frame) { return frame == kKeyframe ? 60ms : 3ms; };
  for (const Told told :
       {Told::Never, Told::Always, Told::ButTheKeyframesSayingIsLost, Told::AndAnOldSayingIsResent}) {
    DelayTrend trend(start);
    for (int frame = 0; frame < 30; ++frame) {
      const Instant sent(9000s + frame * 16ms);
      const Instant arrival = start + frame * 16ms + held(frame);
      const bool lost = told == Told::ButTheKeyframesSayingIsLost && frame == kKeyframe;
      // The first fragment is the one that tells the holding time. If it is lost, the second
      // arrives with no such word, and the keyframe's delay must not be taken for queueing.
      if (!lost)
        trend.onFragment(sent, arrival, told == Told::Never ? std::nullopt : std::optional(held(frame)));
      if (told == Told::AndAnOldSayingIsResent && frame == 20) {
        // Frame 10 turns up again between the two fragments of frame 20, with a holding time of 60
        // ms that must not be applied to frame 20.
        trend.onFragment(Instant(9000s + 10 * 16ms), arrival + 100us, 60ms);
      }
      trend.onFragment(sent, arrival + 300us);
    }
    if (told == Told::Never) {
      EXPECT_GT(trend.slope(), 2'500) << "the encoder alone would have looked like a queue";
    } else {
      EXPECT_EQ(trend.slope(), 0) << static_cast<int>(told);
    }
  }
}

// The frames' timing reaches the trend: a keyframe that the host took 60 ms over is no queue.
TEST_F(Feedback, LeavesTheHostsOwnTimeOutOfTheDelayTrend) {
  for (const bool timed : {false, true}) {
    start({.pathScore = kPublicScore});
    receivePong(10ms);
    nextReport();
    // Captured every 16 ms; the last two frames a keyframe held for 60 ms, and the frame behind it.
    const Instant first = now;
    for (uint32_t id = 1; id <= 28; ++id) {
      // Frame 27 arrives at 27 x 16 + 60 = 492 ms and frame 28 at 28 x 16 + 50 = 498 ms, so the
      // clock never runs backwards and both still fall into the first half second.
      const Micros held = id == 27 ? 60ms : id == 28 ? 50ms : 3ms;
      const Instant captured = first + id * 16ms;
      now = captured + held;
      const wire::FrameTimingExt timing{.encode = held, .total = held};
      const TestFrame frame{.id = id,
                            .flags = static_cast<uint8_t>(timed ? wire::VideoSubHeader::kHasTiming : 0),
                            .extensions = timed ? toBytes(timing.serialize()) : Bytes{}};
      receive({.type = PacketType::VideoFragment,
               .frameId = id,
               .fragIdx = 0,
               .fragCount = 1,
               .timestampUs = toTimestampUs(captured)},
              frame.payload(0));
    }
    runFor(100ms);
    const auto report = wire::FeedbackData::parse(sender.take(PacketType::Feedback).at(0)).value();
    if (timed) {
      EXPECT_EQ(report.owdSlope, 0);
    } else {
      EXPECT_GT(report.owdSlope, 2'500);
    }
  }
}

// A keyframe that took 60 ms to encode: its first fragment says so, its second and its parity share
// its timestamp, and a resent first fragment of an older frame comes in between. Where the first
// fragment is lost, the rest of the keyframe is left out, and the delay stays that of the frame before.
TEST_F(Feedback, AcknowledgementsLeaveOutTheTimeTheHostHeldAFrame) {
  enum class Told { Never, Always, ButTheKeyframesSayingIsLost };
  for (const Told told : {Told::Never, Told::Always, Told::ButTheKeyframesSayingIsLost}) {
    // Without timing, the held argument is ignored and the frame carries no extension.
    const auto frame = [&](uint32_t id, Micros held) {
      if (told == Told::Never) return TestFrame{.id = id, .count = 2, .flags = id == 2 ? kKey : uint8_t{0}};
      const wire::FrameTimingExt timing{.encode = held, .total = held};
      return TestFrame{.id = id,
                       .count = 2,
                       .flags = static_cast<uint8_t>(wire::VideoSubHeader::kHasTiming | (id == 2 ? kKey : 0)),
                       .extensions = toBytes(timing.serialize())};
    };
    start({.pathScore = kLanScore});
    receivePong(10ms);
    const uint64_t older = toTimestampUs(now);
    receive({.type = PacketType::VideoFragment, .frameId = 1, .fragCount = 2, .timestampUs = older},
            frame(1, 0ms).payload(0));

    now += 76ms;
    // Captured 16 ms after frame 1 and held for 60, the keyframe arrives 76 ms after it.
    // Unexplained, those 60 ms look like a queue.
    const uint64_t keyframe = toTimestampUs(now - 60ms);
    const TestFrame key = frame(2, 60ms);
    if (told != Told::ButTheKeyframesSayingIsLost) {
      receive({.type = PacketType::VideoFragment, .frameId = 2, .fragCount = 2, .timestampUs = keyframe},
              key.payload(0));
      receive({.type = PacketType::VideoFragment, .frameId = 1, .fragCount = 2, .timestampUs = older},
              frame(1, 5ms).payload(0));
    }
    receive({.type = PacketType::VideoFragment,
             .frameId = 2,
             .fragIdx = 1,
             .fragCount = 2,
             .timestampUs = keyframe},
            key.payload(1));
    receive({.type = PacketType::FecParity, .frameId = 2, .timestampUs = keyframe});
    // Long enough for the 20 ms interval to pass, so that an acknowledgement covering these
    // packets is sent.
    runFor(25ms);
    const auto ack = TransportAckData::parse(sender.take(PacketType::TransportAck).back()).value();
    EXPECT_EQ(ack.has(TransportAckData::kQueueDelayHigh), told == Told::Never) << static_cast<int>(told);
    EXPECT_EQ(ack.queueDelayUs, told == Told::Never ? 60'000 : 0) << static_cast<int>(told);
  }
}

class Health : public ReceiverTest {
 protected:
  LinkHealth watch() { return {receiver->link(), sender, logSink(), true, now}; }
};

TEST_F(Health, EscalatesWithTheSilence) {
  LinkHealth health = watch();
  receivePong(10ms);
  std::vector<int> pings, probes, punches;
  for (int ms = 0; ms < 4000; ms += 100) {
    const auto due = health.poll({}, now + Millis(ms));
    // Taking the packets at each step empties the record, so every ping is booked to the moment it
    // was sent.
    if (!sender.take(PacketType::KeepAlive).empty()) pings.push_back(ms);
    if (due.activePath) probes.push_back(ms);
    if (due.repunch) punches.push_back(ms);
  }
  // Pings start after 800 ms of silence and repeat every 300 ms. From 1400 ms a probe of the
  // active path joins them, and from 1800 ms punching takes over, 1500 ms apart.
  EXPECT_THAT(pings, ElementsAre(800, 1100, 1400, 1700));
  EXPECT_THAT(probes, ElementsAre(1400, 1700));
  EXPECT_THAT(punches, ElementsAre(1800, 3300));
}

TEST_F(Health, LooksForADirectPathUnlessTheRelayIsForced) {
  using enum LinkHealth::ProbeRound;
  start({.pathScore = kRelayScore});
  LinkHealth health = watch();
  receivePong(10ms);
  EXPECT_EQ(health.poll({}, now + 4s).round, None);
  EXPECT_EQ(health.poll({}, now + 5s).round, PathProbe);
  // An explicit request brings the next round forward: it comes one second after the last one
  // instead of waiting its turn.
  EXPECT_EQ(health.poll({.reprobe = true}, now + 6s).round, Punch);
  EXPECT_EQ(health.poll({.forceRelay = true}, now + 20s).round, None);
  receiver->onPathSwitched(kPublicScore, now);
  EXPECT_EQ(health.poll({}, now + 20s).round, None);
}

TEST_F(Health, OnlyAPacketThatOpenedProvesThePathAfterANetworkChange) {
  LinkHealth health = watch();
  health.onNetworkChanged(now);
  receivePong(10ms);
  EXPECT_FALSE(health.lostAfterNetworkChange(now += 2s));

  health.onNetworkChanged(now);
  // Being heard from is not enough: the packet may not have opened, so the path counts as lost
  // once the 2 s are over.
  receiver->onHeard(now + 1s);
  EXPECT_FALSE(health.lostAfterNetworkChange(now + 1999ms));
  EXPECT_TRUE(health.lostAfterNetworkChange(now + 2s));
}

class Ramp : public ReceiverTest {
 protected:
  static constexpr wire::StreamConfigData kDemanding{.fps = 120, .bitrateKbps = 40000_kbps};
  static constexpr wire::StreamConfigData kRelayCap{.fps = 45, .bitrateKbps = 5500_kbps};

  void begin(int pathScore, const wire::StreamConfigData& requested) {
    start({.pathScore = pathScore,
           .configs = {.requested = requested,
                       .sent = {.width = 1280, .height = 720},
                       .relayCap = kRelayCap,
                       .fastFirstFrame = true}});
  }

  /// The frame rates and bit rates that are asked for meanwhile.
  std::vector<std::pair<int, uint32_t>> stream(Millis duration, Millis rtt = 20ms) {
    // A keyframe and a pong every 20 ms keep the link healthy. frameId carries on across calls, so
    // that later frames are new to the receiver.
    for (const Instant end = now + duration; now < end; runFor(20ms)) {
      receiveFrame(++frameId, kKey);
      receivePong(rtt);
    }
    std::vector<std::pair<int, uint32_t>> requests;
    for (const Bytes& payload : sender.take(PacketType::ConfigRequest)) {
      const auto request = wire::StreamConfigData::parse(payload).value();
      requests.emplace_back(request.fps, request.bitrateKbps.value);
    }
    return requests;
  }

  uint32_t frameId = 0;
};

using testing::Pair;

TEST_F(Ramp, RisesInStagesAndHoldsBackWhileTheRoundTripIsInflated) {
  begin(kPublicScore, kDemanding);
  EXPECT_THAT(stream(1400ms), IsEmpty());
  // The first step falls between 1400 and 1600 ms.
  EXPECT_THAT(stream(200ms), ElementsAre(Pair(60, 20000)));
  EXPECT_EQ(log.back(), "WAN P2P Stage 1->2 -> 1920x1080@60Hz 20000kbps");
  // At 66 ms instead of 20 the next step is held back, and the first 3.5 s of normal round trips
  // do not release it yet. The final stage stays below the 40000 asked for, which only the LAN
  // grants in full.
  EXPECT_THAT(stream(6s, 66ms), IsEmpty());
  EXPECT_THAT(stream(3500ms), IsEmpty());
  EXPECT_THAT(stream(10s), ElementsAre(Pair(120, 32000)));
}

TEST_F(Ramp, AModestRequestNeedsOneStep) {
  begin(kPublicScore, {});
  EXPECT_THAT(stream(10s), ElementsAre(Pair(60, 12000)));
  EXPECT_EQ(log.back(), "WAN P2P steady -> 1920x1080@60Hz 12000kbps");
}

TEST_F(Ramp, FollowsThePath) {
  begin(kRelayScore, kDemanding);
  EXPECT_THAT(stream(10s), ElementsAre(Pair(45, 5500)));
  // A change of path is followed within a second, up or down. On the relay its cap decides,
  // whatever was requested.
  receiver->onPathSwitched(kPublicScore, now);
  EXPECT_THAT(stream(1s), ElementsAre(Pair(60, 20000)));
  receiver->onPathSwitched(kRelayScore, now);
  EXPECT_THAT(stream(1s), ElementsAre(Pair(45, 5500)));
  receiver->onPathSwitched(kLanScore, now);
  EXPECT_THAT(stream(10s), ElementsAre(Pair(120, 40000)));
}

TEST_F(Ramp, NeverOverrulesTheUser) {
  begin(kRelayScore, kDemanding);
  // Stands for a change made by the user. From then on neither time nor a better path may lead to
  // a request.
  config.fps = 30;
  EXPECT_THAT(stream(3s), IsEmpty());
  receiver->onPathSwitched(kLanScore, now);
  EXPECT_THAT(stream(8s), IsEmpty());
}

}  // namespace
}  // namespace quorvane::transport
