#include <gmock/gmock.h>

#include <numeric>

#include "simulated_host.h"
#include "wire/audio_header.h"
#include "wire/feedback_records.h"
#include "wire/rs_fec.h"
#include "wire/video_records.h"

namespace quorvane::test {
namespace {

using testing::IsEmpty;
using testing::SizeIs;
using wire::ControlCommandCode;
using enum wire::PacketType;

bool isKeyframe(const Heard& fragment) {
  return wire::VideoSubHeader::parse(fragment.payload)->has(wire::VideoSubHeader::kKeyframe);
}

struct MediaSending : testing::Test {
  void connectFrom(const platform::SocketAddress& address) {
    viewer.address = address;
    viewer.connect();
    host.runFor(4s);
    host.sent.clear();
  }

  /// Every access unit from now on fills exactly this many fragments.
  void setFragmentsPerFrame(size_t count) {
    host.encoder.accessUnit.resize(1124 + (count - 1) * 1132);
    std::iota(host.encoder.accessUnit.begin(), host.encoder.accessUnit.end(), uint8_t{0});
  }

  std::vector<Heard> play(Millis length, int16_t level) {
    host.capturer.callbacks->onAudioPcm(std::vector<int16_t>(static_cast<size_t>(96 * length.count()), level),
                                        host.now());
    return viewer.take(AudioFrame);
  }

  SimulatedHost host;
  SimulatedViewer viewer{host, {}};
};

TEST_F(MediaSending, FragmentsJoinToTheAccessUnitAndParitiesRebuildALostOne) {
  connectFrom(kLan);
  setFragmentsPerFrame(13);
  host.captureFrame(/*age=*/500ms);
  const auto fragments = viewer.take(VideoFragment);
  const auto parities = viewer.take(FecParity);
  ASSERT_THAT(fragments, SizeIs(13));
  ASSERT_THAT(parities, SizeIs(2));
  EXPECT_EQ(parities[1].header.fragIdx, 1);
  EXPECT_EQ(parities[1].at, fragments[0].at) << "a LAN is not paced";
  EXPECT_EQ(wire::FrameTimingExt::parse(ByteView(fragments[0].payload).subspan(4))->total, 500ms);

  Bytes joined;
  std::vector<wire::ShardSlot> shards;
  for (const Heard& fragment : fragments) {
    EXPECT_EQ(wire::VideoSubHeader::parse(fragment.payload)->fecGroupSize, 12);
    joined.insert(joined.end(), fragment.payload.begin() + (shards.empty() ? 12 : 4), fragment.payload.end());
    shards.emplace_back(fragment.payload);
  }
  EXPECT_EQ(joined, host.encoder.accessUnit);

  shards[5].reset();
  wire::RsFec::recoverBlock(std::span(shards).first(12), {{0, parities[0].payload}});
  EXPECT_EQ(shards[5], fragments[5].payload);
}

TEST_F(MediaSending, AKeyframeComesOnAStillScreenWithAnExtraParityOffTheRelay) {
  connectFrom(kWan);
  viewer.send(KeyframeRequest);
  EXPECT_TRUE(isKeyframe(viewer.take(VideoFragment).at(0)));
  EXPECT_THAT(viewer.take(FecParity), SizeIs(2));

  connectFrom(kRelay);
  viewer.send(KeyframeRequest);
  EXPECT_THAT(viewer.take(FecParity), SizeIs(1));
}

TEST_F(MediaSending, PacesTheRelayJustAboveItsCap) {
  connectFrom(kRelay);
  setFragmentsPerFrame(11);
  host.captureFrame();
  const auto fragments = viewer.take(VideoFragment);
  ASSERT_THAT(fragments, SizeIs(11));
  // 1176 bytes at 1.08 times 5500 kbit/s.
  EXPECT_NEAR(toMilliseconds(fragments[10].at - fragments[9].at), 1.584, 0.005);
}

TEST_F(MediaSending, AcknowledgementsOfLossSlowThePacerUntilTheyStop) {
  connectFrom(kWan);
  setFragmentsPerFrame(11);
  const auto spacingMs = [&] {
    host.captureFrame();
    const auto fragments = viewer.take(VideoFragment);
    return toMilliseconds(fragments.at(10).at - fragments.at(9).at);
  };
  // The window falls to its floor of 64 KiB, which a round trip of 200 ms turns into 2621 kbit/s.
  viewer.send(Feedback, wire::FeedbackData{.rttMs = 200, .rxKbps = {}}.serialize());
  for (int cut = 0; cut < 8; ++cut) {
    viewer.send(TransportAck, wire::TransportAckData{.flags = wire::TransportAckData::kSawLoss}.serialize());
    host.runFor(200ms);
  }
  EXPECT_NEAR(spacingMs(), 2.871, 0.005);
  host.runFor(2s);
  EXPECT_NEAR(spacingMs(), 0.627, 0.005);
}

TEST_F(MediaSending, GivesUpAFrameAtItsDeadlineAndAsksForAKeyframe) {
  connectFrom(kRelay);
  setFragmentsPerFrame(400);
  host.captureFrame();
  const auto fragments = viewer.take(VideoFragment);
  EXPECT_NEAR(toMilliseconds(fragments.back().at - fragments.front().at), 150, 4);
  EXPECT_TRUE(host.encoder.keyframeDue);
}

TEST_F(MediaSending, NothingBuiltOnAStaleFrameIsSentBeforeTheKeyframe) {
  connectFrom(kWan);
  host.captureFrame(/*age=*/121ms);
  host.encoder.onEncoded({.timestamp = host.now(), .annexB = Bytes(10)});
  EXPECT_THAT(host.sent, IsEmpty());

  host.settle();
  host.captureFrame();
  const auto fragments = viewer.take(VideoFragment);
  ASSERT_THAT(fragments, SizeIs(2));
  EXPECT_TRUE(isKeyframe(fragments[0]));
}

TEST_F(MediaSending, SendsFragmentsOfTheLast64FramesAgain) {
  connectFrom(kLan);
  setFragmentsPerFrame(2);
  for (int i = 0; i < 65; ++i) host.captureFrame();
  const auto first = viewer.take(VideoFragment);

  const std::array<uint16_t, 2> missing = {1, 40};
  viewer.send(Nack, wire::buildNackPayload(first[0].header.frameId, missing));
  viewer.send(Nack, wire::buildNackPayload(first[3].header.frameId, missing));
  const auto again = viewer.take(VideoFragment);
  ASSERT_THAT(again, SizeIs(1));
  EXPECT_EQ(again[0].header.frameId, first[3].header.frameId);
  EXPECT_EQ(again[0].payload, first[3].payload);
}

TEST_F(MediaSending, APauseHoldsFramesBackAndEndsWithAKeyframe) {
  connectFrom(kLan);
  viewer.command(ControlCommandCode::VideoPause, 1);
  host.captureFrame();
  EXPECT_THAT(viewer.take(VideoFragment), IsEmpty());
  viewer.command(ControlCommandCode::VideoPause, 0);
  EXPECT_TRUE(isKeyframe(viewer.take(VideoFragment).at(0)));
}

TEST_F(MediaSending, SoundIsStereoOnALanAndMonoElsewhere) {
  connectFrom(kLan);
  EXPECT_THAT(play(6ms, 1000), IsEmpty());
  EXPECT_THAT(play(6ms, 1000).at(0).payload, SizeIs(8 + 488));
  connectFrom(kRelay);
  EXPECT_THAT(play(10ms, 1000).at(0).payload, SizeIs(8 + 124));
}

TEST_F(MediaSending, SilenceBacklogAndMutedSoundAreNotSent) {
  connectFrom(kLan);
  const auto fading = play(100ms, -28);
  ASSERT_THAT(fading, SizeIs(2));
  EXPECT_EQ(wire::AudioFrameHeaderData::parse(fading[1].payload)->flags, 1);
  EXPECT_THAT(play(200ms, 29), SizeIs(4));

  viewer.command(ControlCommandCode::AudioMute, 1);
  EXPECT_THAT(play(10ms, 1000), IsEmpty());
  viewer.command(ControlCommandCode::AudioMute, 0);
  EXPECT_THAT(play(10ms, 1000), SizeIs(1));
}

}  // namespace
}  // namespace quorvane::test
