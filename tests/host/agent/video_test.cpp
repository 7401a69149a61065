#include "agent_fixture.h"
#include "support/agent/moving_picture.h"
#include "wire/feedback_records.h"

namespace quorvane::test {
namespace {

using wire::PacketType;
using wire::VideoCodec;
using wire::VideoSubHeader;

class AgentVideo : public AgentFixture, public testing::WithParamInterface<VideoCodec> {
 protected:
  AgentVideo() { config_.codec = GetParam(); }

  [[nodiscard]] bool waitForNewestFrameWith(uint8_t flag) {
    return viewer_.until([&] { return viewer_.frames().back().subHeader.has(flag); });
  }

  /// Keeps the picture moving for so many frames, and gives their mean size.
  size_t meanFrameSize(size_t count) {
    const size_t first = viewer_.frames().size();
    EXPECT_TRUE(viewer_.until([&] {
      picture_.advance(60);
      return viewer_.frames().size() >= first + count;
    }));
    size_t bytes = 0;
    for (const ReceivedFrame& frame : std::span(viewer_.frames()).subspan(first))
      bytes += frame.annexB.size();
    return bytes / std::max<size_t>(viewer_.frames().size() - first, 1);
  }

  wire::StreamConfigData config_ = kSmallStream;
  MovingPicture picture_{desktop_, 1280, 720};
};

TEST_P(AgentVideo, ShowsTheScreenInItsColours) {
  desktop_.paint(0x2040C0);
  desktop_.paint({0, 0, 400, 300}, 0xE02020);
  ASSERT_TRUE(connect(viewer_));
  const auto ack = viewer_.configure(config_);
  ASSERT_TRUE(ack);
  EXPECT_EQ(ack->codec, GetParam());
  EXPECT_EQ(std::pair(+ack->width, +ack->height), std::pair(640, 360));
  EXPECT_EQ(ack->reserved, 0);

  EXPECT_TRUE(shows(100, 75, 0xE02020));
  EXPECT_TRUE(shows(500, 300, 0x2040C0));
  desktop_.paint({800, 400, 480, 320}, 0x20C040);
  EXPECT_TRUE(shows(500, 300, 0x20C040));
}

TEST_P(AgentVideo, RefinesAStillScreenOnceAndStillAnswersAKeyframeRequest) {
  ASSERT_TRUE(stream(config_));
  ASSERT_TRUE(waitForNewestFrameWith(VideoSubHeader::kRefinement));
  const size_t settled = viewer_.frames().size();
  viewer_.listenFor(1s);
  EXPECT_EQ(viewer_.frames().size(), settled);

  viewer_.send(PacketType::KeyframeRequest);
  ASSERT_TRUE(viewer_.until([&] { return viewer_.frames().size() > settled; }));
  EXPECT_TRUE(viewer_.frames()[settled].subHeader.has(VideoSubHeader::kKeyframe));
}

TEST_P(AgentVideo, SendsLessWhenTheViewerReportsLoss) {
  config_.bitrateKbps = 12000_kbps;
  ASSERT_TRUE(stream(config_));
  meanFrameSize(10);
  const size_t generous = meanFrameSize(15);
  EXPECT_TRUE(viewer_.until(
      [&] {
        viewer_.send(PacketType::Feedback, wire::FeedbackData{.rttMs = 5, .lossPermille = 400}.serialize());
        return meanFrameSize(15) < generous / 2;
      },
      3 * kPatience))
      << "frames had " << generous << " bytes, and now have " << meanFrameSize(15);
}

INSTANTIATE_TEST_SUITE_P(Codec, AgentVideo, testing::Values(VideoCodec::H264, VideoCodec::Hevc),
                         [](const auto& test) { return test.param == VideoCodec::H264 ? "H264" : "Hevc"; });

using AgentStream = AgentFixture;

TEST_F(AgentStream, AcknowledgesAnOrdinaryDesktopAsSdr) {
  ASSERT_TRUE(connect(viewer_));
  wire::StreamConfigData wanted = kSmallStream;
  wanted.codec = VideoCodec::Hevc;
  wanted.hdrMode = wire::HdrMode::NativeHdr10;
  wanted.screenOff = 3;
  const auto ack = viewer_.configure(wanted);
  ASSERT_TRUE(ack);
  EXPECT_FALSE(ack->has(wire::StreamConfigData::kNativeHdr10));
  EXPECT_FALSE(ack->has(wire::StreamConfigData::kFromVirtualDisplay));
  EXPECT_FALSE(ack->has(wire::StreamConfigData::kVirtualDisplayAvailable));
  ASSERT_TRUE(viewer_.until([&] { return !viewer_.frames().empty(); }));
  EXPECT_FALSE(viewer_.frames().front().subHeader.has(VideoSubHeader::kHdr10));
}

TEST_F(AgentStream, SendsAFragmentAgainWhenAsked) {
  ASSERT_TRUE(stream());
  const auto& fragments = viewer_.packets(PacketType::VideoFragment);
  const ReceivedPacket lost = fragments.front();
  const Bytes nack = wire::buildNackPayload(lost.header.frameId, std::array{lost.header.fragIdx});
  // A frame is cached only once its last parity has left, so the first request may come too early.
  EXPECT_TRUE(viewer_.until([&] {
    viewer_.send(PacketType::Nack, nack);
    return std::ranges::count(fragments, lost.payload, &ReceivedPacket::payload) >= 2;
  }));
}

TEST_F(AgentStream, SpacesTheDatagramsOfAFrameThroughTheRelay) {
  MovingPicture picture(desktop_, 1280, 720);
  picture.advance(400);
  constexpr Kbps kRate = 2000_kbps;
  ASSERT_TRUE(pair(viewer_) && viewer_.connectThroughRelay());
  ASSERT_TRUE(viewer_.configure(
      {.width = 1280, .height = 720, .fps = 30, .bitrateKbps = kRate, .codec = VideoCodec::H264}));
  ASSERT_TRUE(viewer_.until([&] { return !viewer_.frames().empty(); }));
  viewer_.listenFor(300ms);

  // The first frame is a keyframe, and with this picture it is large.
  const uint32_t keyframe = viewer_.frames().front().id;
  std::vector<Instant> arrivals;
  size_t bytes = 0;
  for (const PacketType type : {PacketType::VideoFragment, PacketType::FecParity}) {
    for (const ReceivedPacket& packet : viewer_.packets(type)) {
      if (packet.header.frameId != keyframe) continue;
      arrivals.push_back(packet.arrived);
      bytes += packet.payload.size() + wire::PacketHeader::kSize + 16;
    }
  }
  ASSERT_GE(arrivals.size(), 20u);
  const auto [first, last] = std::ranges::minmax(arrivals);
  // Paced a little above the rate, and never past the keyframe's deadline of 250 ms.
  const double pacedMs = std::min(static_cast<double>(bytes) * 8 / (kRate.value * 1.25), 200.0);
  const double spreadMs = std::chrono::duration<double, std::milli>(last - first).count();
  EXPECT_GE(spreadMs, 0.6 * pacedMs) << arrivals.size() << " datagrams of " << bytes
                                     << " bytes arrived at once";
}

}  // namespace
}  // namespace quorvane::test
