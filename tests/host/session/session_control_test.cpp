#include <gmock/gmock.h>

#include "host/session/clipboard_receiver.h"
#include "host/session/stream_negotiation.h"
#include "simulated_host.h"

namespace quorvane::test {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;
using testing::SizeIs;
using wire::ControlCommandCode;
using wire::StreamConfigData;
using enum wire::PacketType;

struct SessionControl : testing::Test {
  StreamConfigData onlyAck() {
    const auto acks = viewer.take(ConfigAck);
    EXPECT_THAT(acks, SizeIs(1));
    return StreamConfigData::parse(acks.at(0).payload).value();
  }

  SimulatedHost host;
  SimulatedViewer viewer{host, {}};
};

TEST_F(SessionControl, AcknowledgesOnlyTheNewestRequestAndBeforeItsFirstFrame) {
  viewer.sendPlain(PunchAck, kLan);
  host.busy = true;
  viewer.requestStream();
  viewer.config.width = 1280;
  viewer.requestStream();
  viewer.requestStream();
  EXPECT_THAT(viewer.take(ConfigAck), IsEmpty());
  EXPECT_THAT(viewer.take(DataStream), SizeIs(2));

  host.busy = false;
  host.settle();
  EXPECT_THAT(host.capturer.starts, SizeIs(1));
  EXPECT_EQ(wire::PacketHeader::parse(host.sent.at(0).bytes)->type, ConfigAck);
  EXPECT_THAT(viewer.take(VideoFragment), SizeIs(1));
  const StreamConfigData ack = onlyAck();
  EXPECT_EQ(ack.width, 1280);
  EXPECT_EQ(ack.codec, wire::VideoCodec::Hevc);
  EXPECT_EQ(ack.flags, 0x84);
}

TEST_F(SessionControl, AFailedStartIsAcknowledgedAsAFailureEveryTime) {
  for (bool* fails : {&host.capturer.fails, &host.encoder.fails}) {
    viewer.connect();
    *fails = true;
    viewer.config.width -= 100;
    for (int attempt = 0; attempt < 2; ++attempt) {
      viewer.requestStream();
      EXPECT_EQ(onlyAck().flags, 0x04);
    }
    EXPECT_FALSE(host.capturer.callbacks);
    *fails = false;
  }
}

TEST_F(SessionControl, ALowerBitRateAppliesWithoutARestart) {
  viewer.connect();
  viewer.config.bitrateKbps = 3900_kbps;
  viewer.requestStream();
  EXPECT_THAT(host.capturer.starts, SizeIs(1));
  EXPECT_NEAR(host.encoder.bitrate.value, 3600, 1);
  EXPECT_EQ(onlyAck().bitrateKbps, 12'000_kbps);
}

TEST_F(SessionControl, ALowerBitRateKeepsWhatTheReportsTaught) {
  viewer.connect();
  viewer.send(Feedback, wire::FeedbackData{.rttMs = 20, .lossPermille = 40, .rxKbps = {}}.serialize());
  viewer.config.bitrateKbps = 6'000_kbps;
  viewer.requestStream();
  EXPECT_NEAR(host.encoder.bitrate.value, 6000 * 6 / 7, 1);  // Two parities to every twelve fragments.
}

TEST_F(SessionControl, ALowerBitRateAppliesAfterTheRateClimbedAboveItsStart) {
  viewer.config.bitrateKbps = 3000_kbps;
  viewer.connect();
  viewer.config.bitrateKbps = 12'000_kbps;
  viewer.requestStream();
  for (int report = 0; report < 60; ++report) {
    viewer.send(Feedback, wire::FeedbackData{.rttMs = 20, .rxKbps = {}}.serialize());
    host.runFor(1s);
  }
  ASSERT_GT(host.encoder.bitrate, 5000_kbps);

  viewer.config.bitrateKbps = 3900_kbps;
  viewer.requestStream();
  EXPECT_NEAR(host.encoder.bitrate.value, 3600, 1);
}

TEST_F(SessionControl, ALossyReportLowersTheEncodersRateAndADisplaySwitchKeepsIt) {
  viewer.connect();
  viewer.send(Feedback, wire::FeedbackData{.rttMs = 20, .lossPermille = 100, .rxKbps = {}}.serialize());
  const Kbps cut = host.encoder.bitrate;
  EXPECT_LT(cut, 8640_kbps);

  viewer.command(ControlCommandCode::DisplaySelect, 0xFFFF);
  EXPECT_EQ(host.capturer.starts.back().displayIndex, 1U);
  EXPECT_EQ(host.encoder.bitrate, cut);
}

TEST_F(SessionControl, RefusesARequestWithAnotherToken) {
  viewer.config.sessionToken = 5;
  viewer.connect();
  EXPECT_THAT(host.capturer.starts, IsEmpty());
}

TEST(RelayConvergence, ReducesSizeFrameRateAndBitRate) {
  struct Case {
    std::array<uint16_t, 2> asked;
    uint32_t relayMax;
    std::array<uint32_t, 4> expected;
  };
  for (const auto& [asked, relayMax, expected] :
       std::vector<Case>{{{3840, 2160}, 0, {1920, 1080, 45, 5500}},
                         {{3840, 2160}, 8000, {1920, 1080, 60, 6000}},
                         {{2560, 1600}, 3000, {1728, 1080, 45, 3000}},
                         {{3440, 1440}, 0, {1920, 802, 45, 5500}},
                         {{1280, 720}, 0, {1280, 720, 45, 5500}},
                         {{640, 2160}, 0, {568, 1920, 45, 5500}}}) {
    const auto got = host::convergeForRelay(
        {.width = asked[0], .height = asked[1], .fps = 120, .bitrateKbps = 20'000_kbps}, Kbps{relayMax});
    EXPECT_THAT(expected, ElementsAre(got.width, got.height, got.fps, got.bitrateKbps.value));
  }
}

TEST_F(SessionControl, OnlyAGracefulDisconnectLocksTheScreen) {
  viewer.connect();
  viewer.command(ControlCommandCode::LockScreen, 1);
  viewer.pressKey();
  host.runFor(14'900ms);
  EXPECT_TRUE(host.capturer.callbacks);
  host.runFor(200ms);
  EXPECT_THAT(host.input.heldKeys, IsEmpty());
  EXPECT_FALSE(host.capturer.callbacks);
  EXPECT_EQ(host.screenLocks, 0);

  SimulatedViewer next(host, {.token = 2});
  next.connect();
  next.command(ControlCommandCode::GracefulDisconnect);
  EXPECT_THAT(next.take(ControlAck), SizeIs(1));
  EXPECT_EQ(host.screenLocks, 1);
}

TEST_F(SessionControl, ASilentViewerHoldsNoKeyButKeepsItsStream) {
  viewer.connect();
  for (int silence = 0; silence < 2; ++silence) {
    viewer.pressKey();
    host.runFor(1400ms);
    EXPECT_THAT(host.input.heldKeys, SizeIs(1));
    host.runFor(200ms);
    EXPECT_THAT(host.input.heldKeys, IsEmpty());
    EXPECT_TRUE(host.capturer.callbacks);
    viewer.send(KeepAlive);
  }
}

TEST_F(SessionControl, ASessionWithoutAStreamTimesOutToo) {
  viewer.sendPlain(Punch, kLan);
  viewer.pressKey();
  ASSERT_THAT(host.input.heldKeys, SizeIs(1));
  host.runFor(16s);
  EXPECT_THAT(host.input.heldKeys, IsEmpty());
}

TEST_F(SessionControl, AViewOnlyViewerWatchesButChangesNothing) {
  SimulatedViewer watcher(host, {.token = 2, .viewOnly = true});
  watcher.connect();
  watcher.pressKey();
  watcher.sendClipboardChunk(0, "text", 4, true);
  watcher.command(ControlCommandCode::LockScreen, 0);
  EXPECT_THAT(host.sent, IsEmpty());
  EXPECT_THAT(host.input.heldKeys, IsEmpty());
  EXPECT_THAT(host.clipboard.texts, IsEmpty());
  EXPECT_EQ(host.screenLocks, 0);

  watcher.command(ControlCommandCode::DisplaySelect, 1);
  watcher.send(KeepAlive);
  EXPECT_THAT(watcher.take(ConfigAck), SizeIs(1));
  EXPECT_EQ(watcher.take(Pong).at(0).header.timestampUs, 42U);
}

TEST_F(SessionControl, PastesOnlyWholeClipboardMessagesAndCarriesOnAfterDamagedOnes) {
  viewer.connect();
  viewer.sendClipboardChunk(0, "lost ", 14, false);  // Its middle is lost.
  viewer.sendClipboardChunk(2, "dle", 14, true);
  viewer.sendClipboardChunk(3, "one", 3, true);
  viewer.sendClipboardChunk(4, "lost ", 8, false);  // Its end is lost.
  viewer.sendClipboardChunk(6, "t", 3, false);
  viewer.sendClipboardChunk(7, "wo", 3, true);
  viewer.sendClipboardChunk(3, "old", 3, true);
  viewer.sendClipboardChunk(8, "\xFF", 1, true);

  const std::string chunk(1024, 'x');
  for (uint32_t i = 0; i < 257; ++i) viewer.sendClipboardChunk(9 + i, chunk, 257 * chunk.size(), i == 256);
  viewer.sendClipboardChunk(266, "三", 3, true);

  EXPECT_THAT(host.clipboard.texts, ElementsAre("one", "two", "三"));
  EXPECT_THAT(viewer.take(DataAck), SizeIs(266));
}

TEST(ClipboardReceiver, DoesNotJoinTheHeadOfOneMessageToTheTailOfAnother) {
  using Header = wire::DataStreamHeader;
  host::ClipboardReceiver receiver;
  // Both messages count from zero. The end of the first and the start of the second are lost.
  EXPECT_FALSE(receiver.onChunk({.flags = Header::kFirstChunk, .seq = 0, .totalLength = 8}, asBytes("AAAA")));
  EXPECT_FALSE(receiver.onChunk({.flags = Header::kLastChunk, .seq = 1, .totalLength = 6}, asBytes("bb")));
}

}  // namespace
}  // namespace quorvane::test
