#include "receiver_fixture.h"

namespace quorvane::transport {
namespace {

using wire::VideoSubHeader;

class Reassembly : public ReceiverTest {
 protected:
  void receiveParities(const TestFrame& frame, int count) {
    std::vector<Bytes> payloads;
    for (uint16_t index = 0; index < frame.count; ++index) payloads.push_back(frame.payload(index));
    const std::vector<ByteView> shards(payloads.begin(), payloads.end());
    for (const Bytes& parity : wire::HostRsFec::buildParities(shards, count)) {
      receive({.type = PacketType::FecParity, .frameId = frame.id}, parity);
    }
  }

  void receiveRecoveryFrame(uint32_t id, uint8_t reference) {
    constexpr uint8_t kFlags = VideoSubHeader::kLtrRecovery | VideoSubHeader::kHasLtrId;
    receiveFragments({.id = id, .flags = kFlags, .extensions = {0, 0, 0, reference}}, {0});
  }

  std::vector<std::vector<uint16_t>> nacks() {
    std::vector<std::vector<uint16_t>> lists;
    for (const Bytes& nack : sender.take(PacketType::Nack))
      lists.push_back(wire::NackData::parse(nack)->missing);
    return lists;
  }
};

TEST_F(Reassembly, JoinsFragmentsInAnyOrderAndReadsTheHostsTimes) {
  const TestFrame frame{.id = 7,
                        .count = 3,
                        .flags = kKey | VideoSubHeader::kHasTiming,
                        .extensions = {0, 250, 1, 144, 0, 10, 0, 0}};
  runFor(40ms);
  receiveFragments(frame, {2, 2, 0});
  runFor(3ms);
  receiveFragments(frame, {1, 1});

  ASSERT_EQ(frames.size(), 1u);
  EXPECT_THAT(frames[0].annexB, ElementsAre(7, 0, 7, 1, 7, 2));
  EXPECT_THAT(frames[0].context, testing::FieldsAre(toTimestampUs(now), true, 2.5, 4.0, 0.1, 3.0));
  EXPECT_THAT(log,
              ElementsAre("ConnectSummary stun_ms=0 pair_ms=0 punch_ms=0 first_frame_ms=43 path_type=p2p "
                          "config_ack_ms=0 decoder=libavcodec"));
}

TEST_F(Reassembly, ExpectsEachFrameAtItsFirstFragmentForAboutAsLongAsFramesTakeToArrive) {
  using Window = std::pair<Micros, Micros>;
  // Before the first keyframe, nothing else would be decoded.
  receiveFragments({.id = 1, .count = 2}, {0, 1});
  receiveFragments({.id = 2, .count = 3, .flags = kKey}, {0, 1});
  runFor(8ms);
  receiveFragments({.id = 2, .count = 3, .flags = kKey}, {2});
  receiveFragments({.id = 3, .count = 2}, {1, 0});
  // That one took 40 ms: frames that come so slowly are not waited for by polling.
  receiveFragments({.id = 4, .count = 2}, {0});
  runFor(40ms);
  receiveFragments({.id = 4, .count = 2}, {1});
  receiveFragments({.id = 5, .count = 2}, {0, 1});
  EXPECT_EQ(decodedIds(), (std::vector<int>{2, 3, 4, 5}));
  // The keyframe took 8 ms of a typical arrival time of 0: 1 ms, smoothed by eighths.
  EXPECT_THAT(expectations, ElementsAre(Window{0us, 1ms}, Window{700us, 3ms}, Window{575us, 2750us}));
}

TEST_F(Reassembly, RebuildsFromParitiesAndStillReportsTheLoss) {
  const TestFrame frame{.count = 5, .flags = kKey, .fecGroupSize = 12};
  receiveFragments(frame, {0, 3});
  receiveParities(frame, 2);
  EXPECT_THAT(frames, IsEmpty());
  receiveFragments(frame, {4});

  ASSERT_EQ(frames.size(), 1u);
  EXPECT_THAT(frames[0].annexB, ElementsAre(1, 0, 1, 1, 1, 2, 1, 3, 1, 4));
  const auto report = nextReport();
  EXPECT_EQ(report.fecRecovered, 2);
  EXPECT_EQ(report.lossPermille, 400);
  EXPECT_EQ(report.maxLossBurst, 2);
  EXPECT_EQ(report.fps, 2);
}

TEST_F(Reassembly, RebuildsOneFragmentFromAnXorParity) {
  receiveFragments({.count = 2, .flags = kKey}, {0});
  receive({.type = PacketType::FecParity, .frameId = 1}, Bytes{0, 0, 0, 0, 0, 0, 0, 1});
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_THAT(frames[0].annexB, ElementsAre(1, 0, 1, 1));
}

TEST_F(Reassembly, AsksAtOnceForAGapAndThenOnlyOnceMore) {
  const TestFrame frame{.count = 6, .flags = kKey};
  receiveFragments(frame, {0, 1});
  runFor(16ms);
  receiveFragments(frame, {4});
  EXPECT_THAT(nacks(), ElementsAre(ElementsAre(2, 3)));
  runFor(140ms);
  EXPECT_THAT(nacks(), ElementsAre(ElementsAre(2, 3, 5)));
  receiveFragments(frame, {2, 3, 5});
  EXPECT_THAT(decodedIds(), ElementsAre(1));
}

TEST_F(Reassembly, WaitsForTheParitiesOfALargeFrameAndPacesByTheRoundTrip) {
  receivePong(100ms);
  const TestFrame frame{.count = 50, .flags = kKey, .fecGroupSize = 12};
  receiveFragments(frame, {0});
  runFor(20ms);
  receiveFragments(frame, {9});
  EXPECT_THAT(nacks(), IsEmpty());
  EXPECT_THAT(timesOf(PacketType::Nack, 200ms), ElementsAre(31, 151));
  EXPECT_THAT(timesOf(PacketType::KeyframeRequest, 100ms), ElementsAre(61));
}

TEST_F(Reassembly, AfterALostFrameAsksForRecoveryAndThenForAKeyframe) {
  receiveFrame(10, kKey);
  receiveFrame(15);
  EXPECT_THAT(sender.take(PacketType::RefRecoveryRequest), ElementsAre(ElementsAre(0, 0, 0, 10)));
  EXPECT_EQ(nextReport().maxLossBurst, 4);
  receiveFrame(16);
  EXPECT_EQ(sender.count(PacketType::KeyframeRequest), 0u);
  runFor(500ms);
  EXPECT_EQ(sender.count(PacketType::KeyframeRequest), 1u);
  receiveFrame(17, kKey);
  receiveFrame(18);
  EXPECT_THAT(decodedIds(), ElementsAre(10, 17, 18));
}

TEST_F(Reassembly, TakesARecoveryFrameOnlyWhenTheDecoderHasItsReference) {
  receiveFrame(1, kKey);
  receiveRecoveryFrame(4, 1);

  pendingDecodes = 4;
  receiveFrame(5);
  pendingDecodes = 0;
  receiveRecoveryFrame(6, 5);
  EXPECT_EQ(sender.take(PacketType::KeyframeRequest).size(), 1u);

  receiver->onDecoderReset(now);
  receiveRecoveryFrame(7, 4);
  EXPECT_THAT(decodedIds(), ElementsAre(1, 4));
}

TEST_F(Reassembly, AFullDecodeQueueRefusesAllButKeyframes) {
  pendingDecodes = 4;
  receiveFrame(1, kKey);
  receiveFrame(2);
  receiveFrame(3, kKey);
  receiver->onPathSwitched(kRelayScore, now);
  receiveFrame(4);
  EXPECT_THAT(decodedIds(), ElementsAre(1, 3, 4));
}

TEST_F(Reassembly, AnOvertakenFrameNeitherComesLateNorFreezesThePicture) {
  const TestFrame completedLate{.id = 1, .count = 2, .flags = kKey, .fecGroupSize = 12};
  receiveFragments(completedLate, {0});
  receiveFragments({.id = 2, .count = 2}, {0});
  receiveFrame(3, kKey);
  receiveParities(completedLate, 1);
  runFor(700ms);
  receiveFrame(4);
  EXPECT_THAT(decodedIds(), ElementsAre(3, 4));
  EXPECT_EQ(sender.count(PacketType::RefRecoveryRequest), 0u);
}

TEST_F(Reassembly, KeepsSixteenFramesAtMost) {
  for (uint32_t id = 1; id <= 17; ++id) receiveFragments({.id = id, .count = 2, .flags = kKey}, {0});
  receiveFragments({.id = 1, .count = 2, .flags = kKey}, {1});
  receiveFragments({.id = 2, .count = 2, .flags = kKey}, {1});
  EXPECT_THAT(decodedIds(), ElementsAre(2));
}

TEST_F(Reassembly, AFrameWithoutPictureDataBreaksTheChain) {
  receiveFrame(1, kKey);
  receiveFrame(2, VideoSubHeader::kHasTiming);
  receiveFrame(3);
  EXPECT_THAT(decodedIds(), ElementsAre(1));
}

TEST_F(Reassembly, AConfigAckStartsANewStream) {
  receiveFrame(90, kKey);
  const wire::StreamConfigData ack{
      .width = 1280, .height = 720, .codec = wire::VideoCodec::Av1, .flags = 0x18};
  receive({.type = PacketType::ConfigAck}, ack.serialize());
  EXPECT_EQ(
      receiver->format(),
      (VideoFormat{.width = 1280, .height = 720, .codec = 3, .nativeHdr10 = true, .vddInstalled = true}));
  EXPECT_EQ(log.back(), "ConfigAck 1280x720 AV1 hdr10=true");
  EXPECT_EQ(sender.count(PacketType::KeyframeRequest), 1u);

  receiveFrame(1);
  receiveFrame(2, kKey);
  EXPECT_THAT(decodedIds(), ElementsAre(90, 2));
}

TEST_F(Reassembly, TheWatchdogAsksFourTimesAtGrowingIntervals) {
  receivePong(40ms);
  EXPECT_THAT(timesOf(PacketType::KeyframeRequest, 20s), ElementsAre(1000, 2500, 5000, 7500));
  EXPECT_EQ(log.back(), "StallWatchdog awaitingKeyframe attempt=4 (wait=2500ms, rtt=40ms) -> requesting IDR");
}

TEST_F(Reassembly, AStillPictureIsAStallOnlyWhileTheUserIsBusy) {
  const auto runWithLiveHost = [&](int seconds, bool typing) {
    for (int second = 0; second < seconds; ++second) {
      receivePong(10ms);
      if (typing) userInput = now;
      runFor(1s);
    }
  };
  receiveFrame(1, kKey);
  runWithLiveHost(10, false);
  EXPECT_EQ(log.size(), 1u);

  receiveFrame(2);
  runWithLiveHost(5, true);
  EXPECT_THAT(log, Contains("StallWatchdog no frame for 2000ms (rtt=10ms) -> requesting IDR"));
  EXPECT_EQ(log.back(), "StallWatchdog no frame for 4500ms (rtt=10ms) -> resending ConfigRequest + IDR");
  EXPECT_EQ(sender.count(PacketType::ConfigRequest), 1u);
}

}  // namespace
}  // namespace quorvane::transport
