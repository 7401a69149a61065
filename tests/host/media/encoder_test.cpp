#include <gmock/gmock.h>
#include <malloc.h>

#include <random>

#include "host/media/mac_video_toolbox_encoder.h"
#include "host/media/system_media.h"
#include "support/video/screening_room.h"

namespace quorvane::host {
namespace {

using platform::Picture;
using platform::PixelFormat;
using platform::VideoFormat;
using test::Screened;
using testing::ElementsAre;

constexpr platform::Size kSize{640, 360};
constexpr int kFps = 30;
constexpr Micros kFrameTime = Micros(1s) / kFps;

/// Grey tiles of random shades under a little grain: it takes whatever bit rate it is given.
Picture busyPicture(unsigned seed) {
  Picture picture(kSize, PixelFormat::Sdr8);
  std::minstd_rand random(seed + 1);
  std::array<uint8_t, 40> shades{};
  for (int y = 0; y < kSize.height; ++y) {
    if (y % 16 == 0) std::ranges::generate(shades, [&] { return static_cast<uint8_t>(90 + random() % 40); });
    uint8_t* row = picture.plane(0) + y * picture.stride(0);
    for (int x = 0; x < kSize.width; ++x) row[x] = static_cast<uint8_t>(shades[x / 16] + random() % 24);
  }
  for (const int plane : {1, 2})
    std::fill_n(picture.plane(plane), picture.stride(plane) * picture.rows(plane), 128);
  return picture;
}

double lumaError(const Picture& a, const Picture& b) {
  double sum = 0;
  for (int i = 0; i < a.stride(0) * a.rows(0); ++i) sum += std::abs(a.plane(0)[i] - b.plane(0)[i]);
  return sum / (kSize.width * kSize.height);
}

double kbpsOf(std::span<const Screened> frames) {
  size_t bytes = 0;
  for (const Screened& screened : frames) bytes += screened.frame.annexB.size();
  return static_cast<double>(bytes * 8 * kFps) / static_cast<double>(frames.size()) / 1000;
}

class Encoder : public testing::TestWithParam<uint8_t> {
 protected:
  void start(Kbps bitrate) {
    const EncoderRequest request{kSize.width, kSize.height, kFps, bitrate, GetParam()};
    ASSERT_EQ(encoder_->start(request, room_.entrance()), (EncoderInfo{GetParam(), false}));
  }
  void encode(const Picture& picture, Micros after = kFrameTime, bool isRefinement = false) {
    encoder_->encode(std::make_shared<Picture>(picture), now_ += after, isRefinement);
  }
  std::vector<Screened> finish() {
    encoder_->stop();
    return room_.all();
  }

  Instant now_{1h};
  test::ScreeningRoom room_;
  // Encoding on the caller's thread, so that every picture is encoded however fast they come.
  std::unique_ptr<VideoEncoder> encoder_ =
      std::make_unique<MacVideoToolboxEncoder>(platform::openCompressionSession);
};

INSTANTIATE_TEST_SUITE_P(Codecs, Encoder, testing::Values(1, 2),
                         [](const auto& codec) { return codec.param == 1 ? "H264" : "Hevc"; });

TEST_P(Encoder, FollowsTheBitRateDownAndUp) {
  constexpr int kPhase = 4 * kFps;
  const std::array rates{4000_kbps, 1000_kbps, 2500_kbps};
  start(rates[0]);
  for (unsigned i = 0; i < rates.size() * kPhase; ++i) {
    encoder_->updateBitrate(rates[i / kPhase]);
    encode(busyPicture(i));
  }
  const std::vector<Screened> frames = finish();
  ASSERT_EQ(frames.size(), rates.size() * kPhase);
  for (size_t phase = 0; phase < rates.size(); ++phase) {
    const double rate = rates[phase].value;
    const auto during = std::span(frames).subspan(phase * kPhase, kPhase);
    EXPECT_NEAR(kbpsOf(during.subspan(kFps)), rate, rate * 0.15);
    for (size_t i = 0; i + kFps <= kPhase; ++i) ASSERT_LT(kbpsOf(during.subspan(i, kFps)), rate * 1.2) << i;
  }
  EXPECT_TRUE(
      std::ranges::all_of(frames, [](const Screened& screened) { return screened.picture != nullptr; }));
  const auto keyframes =
      std::ranges::count_if(frames, [](const Screened& screened) { return screened.frame.keyframe; });
  EXPECT_EQ(keyframes, GetParam() == 1 ? 1 : 3);
}

// Pictures come when the screen changes. Those that come less often than the frame rate have the bits
// of the frame slots they waited, as far as two at this frame rate, and a second of them never takes
// more than the rate allows. Given the bits of one slot each, they would carry a third and two thirds
// of the rate.
TEST_P(Encoder, HoldsTheBitRateOverTimeWhenPicturesComeLessOften) {
  if (GetParam() != 1) GTEST_SKIP() << "x265 shares the rate out by frames, whenever they come";
  constexpr Kbps kRate = 2000_kbps;
  struct Case {
    int perSecond;
    double leastShare;
  };
  for (const Case& row : {Case{10, 0.42}, Case{20, 0.78}}) {
    test::ScreeningRoom room;
    MacVideoToolboxEncoder encoder(platform::openCompressionSession);
    ASSERT_TRUE(encoder.start({kSize.width, kSize.height, kFps, kRate, GetParam()}, room.entrance()));
    Instant now{1h};
    for (int i = 0; i < 4 * row.perSecond; ++i)
      encoder.encode(std::make_shared<Picture>(busyPicture(i)), now += Micros(1s) / row.perSecond, false);
    encoder.stop();
    const std::vector<Screened> frames = room.all();
    ASSERT_EQ(frames.size(), 4U * row.perSecond);
    const auto kbpsOver = [&](std::span<const Screened> seconds) {
      size_t bytes = 0;
      for (const Screened& screened : seconds) bytes += screened.frame.annexB.size();
      return static_cast<double>(bytes * 8 * row.perSecond) / static_cast<double>(seconds.size()) / 1000;
    };
    const double rate = kRate.value;
    EXPECT_GT(kbpsOver(std::span(frames).subspan(row.perSecond)), rate * row.leastShare) << row.perSecond;
    for (size_t i = 0; i + row.perSecond <= frames.size(); ++i)
      ASSERT_LT(kbpsOver(std::span(frames).subspan(i, row.perSecond)), rate * 1.2)
          << row.perSecond << " " << i;
  }
}

TEST_P(Encoder, ARestlessBitRateDoesNotBecomeAStormOfKeyframes) {
  start(2000_kbps);
  const Picture picture = busyPicture(0);
  for (uint32_t i = 0; i < 3 * kFps; ++i) {
    encoder_->updateBitrate({1900 + i % 7 * 40});
    encode(picture);
  }
  EXPECT_LE(std::ranges::count_if(finish(), [](const Screened& screened) { return screened.frame.keyframe; }),
            2);
}

TEST_P(Encoder, MakesKeyframesFirstOnDemandAndAfterFifteenSeconds) {
  start(2000_kbps);
  const Picture picture = busyPicture(0);
  encode(picture);
  encode(picture);
  encoder_->forceKeyframe();
  encode(picture, kFrameTime, true);
  encode(picture, 14s);
  encode(picture, 1s);
  const std::vector<Screened> frames = finish();

  std::vector<bool> keyframes;
  for (const Screened& screened : frames) keyframes.push_back(screened.frame.keyframe);
  ASSERT_THAT(keyframes, ElementsAre(true, false, true, false, true));
  const EncodedMacFrame& forced = frames[2].frame;
  EXPECT_FALSE(forced.isRefinement);
  EXPECT_THAT(ByteView(forced.annexB).first(5),
              testing::ElementsAreArray({0, 0, 0, 1, GetParam() == 1 ? 0x67 : 0x40}));
  const std::string_view text = asText(forced.annexB);
  for (size_t at = 0; (at = text.find(std::string_view("\0\0\1", 3), at + 1)) != std::string_view::npos;) {
    EXPECT_EQ(text[at - 1], 0) << "a short start code at " << at;
  }

  test::ScreeningRoom latecomer;
  latecomer.entrance()(forced);
  const Screened alone = latecomer.all().front();
  ASSERT_TRUE(alone.picture);
  EXPECT_EQ(alone.profile, GetParam() == 1 ? "High" : "Main");
  EXPECT_EQ(alone.colours, "bt709 bt709 bt709");
}

TEST_P(Encoder, ARefinementIsSharperThanAPlainRepeatAndComesAtMostEvery400Ms) {
  const Picture still = busyPicture(kFps);
  const auto settle = [&](bool refine) {
    start(3000_kbps);
    for (unsigned i = 1; i <= kFps; ++i) encode(busyPicture(i));
    encode(still, 220ms, refine);
    encoder_->stop();
    const Screened last = room_.all().back();
    // Sharper, but still within what the rate buffer holds: an eighth of a second.
    EXPECT_LT(last.frame.annexB.size() * 8, 3000 * 1000 / 8);
    return lumaError(*last.picture, still);
  };
  const double repeated = settle(false);
  EXPECT_LT(settle(true), repeated * 0.9);

  start(3000_kbps);
  encode(still);
  for (int i = 0; i < 3; ++i) encode(still, 300ms, true);
  const std::vector<Screened> frames = finish();
  std::vector<bool> refinements;
  for (const Screened& screened : std::span(frames).last(3))
    refinements.push_back(screened.frame.isRefinement);
  EXPECT_THAT(refinements, ElementsAre(true, false, true));
}

TEST(Hdr10Encoder, KeepsTenBitsAndDeclaresPq) {
  constexpr std::array<uint16_t, 3> kSamples{722, 410, 618};
  Picture picture(kSize, PixelFormat::Hdr10);
  for (int plane = 0; plane < 3; ++plane) {
    std::fill_n(reinterpret_cast<uint16_t*>(picture.plane(plane)),
                picture.stride(plane) * picture.rows(plane) / 2, kSamples[plane]);
  }
  test::ScreeningRoom room;
  const auto encoder = makeSystemEncoder();
  ASSERT_EQ(encoder->start({kSize.width, kSize.height, kFps, 20000_kbps, 1, true}, room.entrance()),
            (EncoderInfo{2, true}));
  encoder->encode(std::make_shared<Picture>(picture), monotonicNow(), false);
  encoder->stop();

  const Screened screened = room.all().at(0);
  ASSERT_TRUE(screened.picture);
  EXPECT_TRUE(screened.frame.nativeHdr10);
  EXPECT_EQ(screened.profile, "Main 10");
  EXPECT_EQ(screened.colours, "bt2020 smpte2084 bt2020nc");
  for (int plane = 0; plane < 3; ++plane)
    EXPECT_NEAR(screened.samplesAt(320, 180)[plane], kSamples[plane], 1);
}

// x265 shares tables between its encoders, and lets them go when the last one has closed.
TEST(HevcEncoders, OutliveOneAnotherAndStartAgainOnceTheLastHasClosed) {
  const platform::CompressionSettings settings{VideoFormat::Hevc, kSize, kFps, 2000_kbps};
  const Picture picture = busyPicture(1);
  const auto encodes = [&](platform::CompressionSession& session, bool keyframe) {
    return session
        .compress(picture, {.time = monotonicNow(), .bitrate = settings.bitrate, .forceKeyframe = keyframe})
        .has_value();
  };
  auto first = platform::openCompressionSession(settings);
  auto second = platform::openCompressionSession(settings);
  ASSERT_TRUE(first && second);
  EXPECT_TRUE(encodes(*first, true));
  first.reset();
  EXPECT_TRUE(encodes(*second, true));
  EXPECT_TRUE(encodes(*second, false));
  second.reset();

  const auto third = platform::openCompressionSession(settings);
  ASSERT_TRUE(third);
  EXPECT_TRUE(encodes(*third, true));
  EXPECT_TRUE(encodes(*third, false));
}

/// The bytes that the heap has given out and not had back.
size_t heapInUse() {
  const struct mallinfo2 heap = mallinfo2();
  return heap.uordblks + heap.hblkhd;
}

// x265 keeps its loop filter's rows of each encoder that it closes unless the last picture used SAO.
TEST(HevcEncoders, LeaveNothingBehindWhenTheyCloseOrReopenForANewBitRate) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "the sanitizer's own heap is not the one counted";
#endif
  constexpr int kSessions = 12;
  const Picture picture = busyPicture(2);
  size_t before = 0;
  for (int session = 1; session <= kSessions; ++session) {
    auto encoder = platform::openCompressionSession({VideoFormat::Hevc, kSize, kFps, 2000_kbps});
    ASSERT_TRUE(encoder);
    const Instant start = monotonicNow();
    ASSERT_TRUE(encoder->compress(picture, {.time = start, .bitrate = 2000_kbps, .forceKeyframe = true}));
    ASSERT_TRUE(encoder->compress(picture, {.time = start + 1s, .bitrate = 900_kbps, .forceKeyframe = true}));
    ASSERT_TRUE(encoder->compress(picture, {.time = start + 2s, .bitrate = 900_kbps}));
    encoder.reset();
    if (session == 2) before = heapInUse();
  }
  const double perSession =
      (static_cast<double>(heapInUse()) - static_cast<double>(before)) / (kSessions - 2);
  // x265 still keeps a copy of its parameters, about 1 KB, of every encoder it opens.
  EXPECT_LT(perSession, 16384) << "bytes kept of each session, in which the encoder opened twice";
}

TEST(EncoderStart, FallsBackToWhatTheMachineHasAndAdmitsFailure) {
  const struct {
    std::vector<VideoFormat> available;
    uint8_t codec;
    bool hdr10;
    std::optional<EncoderInfo> expected;
  } cases[] = {
      {{VideoFormat::H264, VideoFormat::Hevc}, 0, false, EncoderInfo{2, false}},
      {{VideoFormat::H264, VideoFormat::Hevc}, 3, false, EncoderInfo{2, false}},
      {{VideoFormat::H264, VideoFormat::Hevc}, 1, true, EncoderInfo{2, false}},
      {{VideoFormat::H264}, 2, true, EncoderInfo{1, false}},
      {{VideoFormat::Hevc}, 1, false, std::nullopt},
  };
  for (const auto& row : cases) {
    MacVideoToolboxEncoder encoder([&](const platform::CompressionSettings& settings) {
      return std::ranges::count(row.available, settings.format) > 0 ? openCompressionSession(settings)
                                                                    : nullptr;
    });
    EXPECT_EQ(encoder.start({kSize.width, kSize.height, kFps, 1000_kbps, row.codec, row.hdr10}, {}),
              row.expected);
  }
}

}  // namespace
}  // namespace quorvane::host
