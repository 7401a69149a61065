#include "agent_fixture.h"
#include "base/settings.h"
#include "support/desktop/sound_server.h"
#include "wire/adpcm.h"
#include "wire/audio_header.h"

namespace quorvane::test {
namespace {

using wire::AudioFrameHeaderData;
using wire::PacketType;

class AgentSound : public AgentFixture {
 protected:
  AgentSound() { startAgent({.soundServer = environmentOr("PULSE_SERVER", "")}); }

  /// Left and right peaks of the newest block.
  std::array<int, 2> peaks() {
    std::array<int, 2> result{};
    if (blocks_.empty()) return result;
    const ByteView block = ByteView(blocks_.back().payload).subspan(AudioFrameHeaderData::kSize);
    const auto samples = format().channels == 2 ? wire::AppleImaAdpcmDecoder::decodeStereo(block)
                                                : wire::AppleImaAdpcmDecoder::decodeMono24kToStereo48k(block);
    for (size_t i = 0; samples && i < samples->size(); ++i) {
      result[i % 2] = std::max(result[i % 2], std::abs((*samples)[i]));
    }
    return result;
  }

  [[nodiscard]] bool hears(int left, int right) {
    return viewer_.until(
        [&] { return std::abs(peaks()[0] - left) < 1000 && std::abs(peaks()[1] - right) < 1000; });
  }

  AudioFrameHeaderData format() { return AudioFrameHeaderData::parse(blocks_.back().payload).value(); }

  SoundServer sound_;
  const std::vector<ReceivedPacket>& blocks_ = viewer_.packets(PacketType::AudioFrame);
};

TEST_F(AgentSound, IsStereoOnTheLanAndCanBeMuted) {
  ASSERT_TRUE(stream());
  sound_.playTone();
  ASSERT_TRUE(hears(SoundServer::kToneAmplitude, 0));
  EXPECT_EQ(format().sampleRateDiv100, 480);

  viewer_.command(wire::ControlCommandCode::AudioMute, 1);
  size_t heard = 0;
  EXPECT_TRUE(eventually([&] {
    heard = blocks_.size();
    viewer_.listenFor(500ms);
    return blocks_.size() == heard;
  }));
  viewer_.command(wire::ControlCommandCode::AudioMute, 0);
  sound_.playTone();
  EXPECT_TRUE(viewer_.until([&] { return blocks_.size() > heard + 5; }));
}

TEST_F(AgentSound, IsMonoThroughTheRelayWhichAlsoCapsTheVideo) {
  ASSERT_TRUE(pair(viewer_) && viewer_.connectThroughRelay());
  const auto ack = viewer_.configure({.width = 3840,
                                      .height = 2160,
                                      .fps = 120,
                                      .bitrateKbps = 50000_kbps,
                                      .codec = wire::VideoCodec::H264});
  ASSERT_TRUE(ack);
  EXPECT_LE(ack->bitrateKbps.value, 5500u);
  EXPECT_LE(ack->width, 1920);
  EXPECT_EQ(ack->fps, 45);
  EXPECT_TRUE(viewer_.until([&] { return !viewer_.frames().empty(); }));

  sound_.playTone();
  ASSERT_TRUE(hears(SoundServer::kToneAmplitude / 2, SoundServer::kToneAmplitude / 2));
  EXPECT_EQ(format().channels, 1);
  EXPECT_EQ(format().sampleRateDiv100, 240);
}

}  // namespace
}  // namespace quorvane::test
