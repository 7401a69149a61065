#include "engine/video/hdr10_tone_mapper.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

#include <gmock/gmock.h>
#include <libyuv/convert_argb.h>

#include <cmath>

#include "engine/video/encoded_stream.h"
#include "engine/video/watched_decoder.h"

namespace quorvane::engine {
namespace {

using namespace testing;

/// The tone curve worked out in double precision, straight from its definition: BT.2020 Y'CbCr, the
/// ST 2084 EOTF, 203 nits as white, the BT.2087 gamut matrix, the roll-off above 0.75, sRGB and the
/// ordered dither. Gives the expected bytes R, G, B.
std::array<double, 3> expectedBytes(int y10, int cb10, int cr10, int x, int y, bool fullRange) {
  const double luma =
      fullRange ? std::clamp(y10 / 1023.0, 0.0, 1.0) : std::clamp((y10 - 64) / 876.0, 0.0, 1.0);
  const double cb = (cb10 - 512) / (fullRange ? 1023.0 : 896.0);
  const double cr = (cr10 - 512) / (fullRange ? 1023.0 : 896.0);
  const double signal[3] = {std::clamp(luma + 1.4746 * cr, 0.0, 1.0),
                            std::clamp(luma - 0.164553 * cb - 0.571353 * cr, 0.0, 1.0),
                            std::clamp(luma + 1.8814 * cb, 0.0, 1.0)};
  double linear[3];
  for (int i = 0; i < 3; ++i) {
    const double n = std::pow(signal[i], 32.0 / 2523);
    const double l = std::pow(
        std::max(n - 3424.0 / 4096, 0.0) / std::max(2413.0 / 128 - 2392.0 / 128 * n, 1e-6), 16384.0 / 2610);
    linear[i] = l * 10000 / 203;
  }
  double rgb[3] = {1.660491 * linear[0] - 0.587641 * linear[1] - 0.072850 * linear[2],
                   -0.124550 * linear[0] + 1.132900 * linear[1] - 0.008349 * linear[2],
                   -0.018151 * linear[0] - 0.100579 * linear[1] + 1.118730 * linear[2]};
  for (double& v : rgb) v = std::max(v, 0.0);
  const double lum = 0.2126 * rgb[0] + 0.7152 * rgb[1] + 0.0722 * rgb[2];
  if (lum > 0.75) {
    const double over = lum - 0.75;
    for (double& v : rgb) v *= (0.75 + 0.25 * over / (0.25 + over)) / lum;
  }
  const double dither =
      (((static_cast<unsigned>(x) * 73) ^ (static_cast<unsigned>(y) * 151)) & 15) / 15.0 - 0.5;
  std::array<double, 3> bytes{};
  for (int i = 0; i < 3; ++i) {
    const double v = std::clamp(rgb[i], 0.0, 1.0);
    const double encoded = v <= 0.0031308 ? 12.92 * v : 1.055 * std::pow(v, 1 / 2.4) - 0.055;
    bytes[i] = std::clamp(encoded * 255 + dither, 0.0, 255.0);
  }
  return bytes;
}

/// Planar 10-bit samples, as a decoder hands them out.
struct Samples {
  int width, height;
  std::vector<uint16_t> y, cb, cr;

  [[nodiscard]] int chromaWidth() const { return (width + 1) / 2; }
  [[nodiscard]] platform::DecodedImage image(bool fullRange) const {
    platform::DecodedImage image;
    image.size = {width, height};
    image.layout = platform::ImageLayout::Yuv420P10;
    image.fullRange = fullRange;
    image.planes = {reinterpret_cast<const uint8_t*>(y.data()), reinterpret_cast<const uint8_t*>(cb.data()),
                    reinterpret_cast<const uint8_t*>(cr.data())};
    image.strides = {2 * width, 2 * chromaWidth(), 2 * chromaWidth()};
    return image;
  }
  [[nodiscard]] std::array<int, 3> at(int x, int column) const { return {y[x], cb[column], cr[column]}; }
};

/// The largest difference, over all pixels and channels, between a BGRA picture and the curve.
double largestError(const Samples& samples, bool fullRange, const uint8_t* bgra, int stride) {
  double largest = 0;
  for (int y = 0; y < samples.height; ++y) {
    for (int x = 0; x < samples.width; ++x) {
      const size_t chroma =
          static_cast<size_t>(std::min(y / 2, (samples.height + 1) / 2 - 1)) * samples.chromaWidth() +
          std::min(x / 2, samples.chromaWidth() - 1);
      const auto expected = expectedBytes(samples.y[static_cast<size_t>(y) * samples.width + x],
                                          samples.cb[chroma], samples.cr[chroma], x, y, fullRange);
      const uint8_t* pixel = bgra + static_cast<ptrdiff_t>(y) * stride + 4 * x;
      for (int channel = 0; channel < 3; ++channel)
        largest = std::max(largest, std::abs(pixel[2 - channel] - expected[channel]));
    }
  }
  return largest;
}

struct SyntheticCase {
  int width, height;
  bool fullRange;
};

class ToneCurve : public TestWithParam<SyntheticCase> {};

// Every code value from black to the PQ peak, in both ranges, on sizes whose last chroma sample
// serves a single column or row.
TEST_P(ToneCurve, FollowsTheCurveForEveryLevel) {
  const auto [width, height, fullRange] = GetParam();
  Samples samples{width, height, {}, {}, {}};
  const int chromaSamples = samples.chromaWidth() * ((height + 1) / 2);
  for (int i = 0; i < width * height; ++i)
    samples.y.push_back(static_cast<uint16_t>(i * 1023 / (width * height - 1)));
  for (int i = 0; i < chromaSamples; ++i) {
    samples.cb.push_back(static_cast<uint16_t>((i * 389) % 1024));
    samples.cr.push_back(static_cast<uint16_t>((i * 577 + 300) % 1024));
  }
  Hdr10ToneMapper mapper;
  const platform::ImageRef out = mapper.toneMap10BitToBgra(samples.image(fullRange));
  ASSERT_TRUE(out);
  EXPECT_EQ(out->size, (platform::Size{width, height}));
  EXPECT_LE(largestError(samples, fullRange, out->planes[0], out->strides[0]), 1.0);
}

INSTANTIATE_TEST_SUITE_P(Sizes, ToneCurve,
                         Values(SyntheticCase{5, 3, false}, SyntheticCase{64, 33, true},
                                SyntheticCase{1024, 64, false}));

// Saturated colours nearly cancel in the gamut matrix and land on the steep dark end of the sRGB curve,
// where a coarse curve shows first. Every pair of chroma codes in steps of 16, under luma codes in
// steps of 4, in both ranges: within a quarter of a step of the curve, besides the rounding to bytes.
// A picture six pixels wide goes through the plain code alone, a wide one through the vector code.
TEST(Hdr10ToneMapper, StaysWithinRoundingOverEveryColour) {
  constexpr int kChromaLevels = 64;
  constexpr int kChromaPairs = kChromaLevels * kChromaLevels;
  constexpr int kLumaLevels = 64;
  for (const int width : {6, 2 * kChromaPairs}) {
    // Each 2x2 block holds one chroma pair under four luma codes.
    const int blocksPerRow = width / 2;
    const int blockRows = (kLumaLevels * kChromaPairs + blocksPerRow - 1) / blocksPerRow;
    Samples samples{width, 2 * blockRows, {}, {}, {}};
    for (int y = 0; y < samples.height; ++y) {
      for (int x = 0; x < width; ++x) {
        const int level = (y / 2 * blocksPerRow + x / 2) / kChromaPairs % kLumaLevels;
        samples.y.push_back(static_cast<uint16_t>(level * 16 + y % 2 * 8 + x % 2 * 4));
      }
    }
    for (int block = 0; block < blockRows * blocksPerRow; ++block) {
      const int pair = block % kChromaPairs;
      samples.cb.push_back(static_cast<uint16_t>(pair / kChromaLevels * 1023 / (kChromaLevels - 1)));
      samples.cr.push_back(static_cast<uint16_t>(pair % kChromaLevels * 1023 / (kChromaLevels - 1)));
    }
    for (const bool fullRange : {false, true}) {
      SCOPED_TRACE(testing::Message() << width << " wide, " << (fullRange ? "full range" : "video range"));
      Hdr10ToneMapper mapper;
      const platform::ImageRef out = mapper.toneMap10BitToBgra(samples.image(fullRange));
      ASSERT_TRUE(out);
      EXPECT_LE(largestError(samples, fullRange, out->planes[0], out->strides[0]), 0.75);
    }
  }
}

TEST(Hdr10ToneMapper, ReturnsNothingForWhatItCannotConvert) {
  Hdr10ToneMapper mapper;
  platform::DecodedImage empty;
  empty.layout = platform::ImageLayout::Yuv420P10;
  EXPECT_FALSE(mapper.toneMap10BitToBgra(empty));
  // Planes that are not there: the conversion fails, and its blank output is not passed off as a picture.
  platform::DecodedImage missing;
  missing.size = {16, 16};
  missing.layout = platform::ImageLayout::Yuv420;
  EXPECT_FALSE(mapper.fallbackToBgra(missing));
  missing.layout = platform::ImageLayout::Yuv420P10;
  EXPECT_FALSE(mapper.fallbackToBgra(missing));
}

// The conversion is shared out in bands of rows: each band must start on its own chroma row, and a
// picture with fewer rows than bands leaves some bands empty.
TEST(Hdr10ToneMapper, ConvertsAnEightBitPictureInBandsAsLibyuvDoesInOne) {
  Hdr10ToneMapper mapper;
  for (const platform::Size size :
       {platform::Size{1, 1}, platform::Size{7, 3}, platform::Size{34, 17}, platform::Size{640, 361}}) {
    SCOPED_TRACE(testing::Message() << size.width << "x" << size.height);
    const int chromaWidth = (size.width + 1) / 2;
    const int chromaHeight = (size.height + 1) / 2;
    std::vector<uint8_t> luma(static_cast<size_t>(size.width) * size.height);
    std::vector<uint8_t> cb(static_cast<size_t>(chromaWidth) * chromaHeight);
    std::vector<uint8_t> cr(cb.size());
    for (size_t i = 0; i < luma.size(); ++i) luma[i] = static_cast<uint8_t>(16 + i * 7 % 220);
    for (size_t i = 0; i < cb.size(); ++i) {
      cb[i] = static_cast<uint8_t>(16 + i * 13 % 224);
      cr[i] = static_cast<uint8_t>(240 - i * 5 % 224);
    }
    platform::DecodedImage image;
    image.size = size;
    image.layout = platform::ImageLayout::Yuv420;
    image.planes = {luma.data(), cb.data(), cr.data()};
    image.strides = {size.width, chromaWidth, chromaWidth};
    const platform::ImageRef converted = mapper.fallbackToBgra(image);
    ASSERT_TRUE(converted);

    std::vector<uint8_t> whole(static_cast<size_t>(size.width) * size.height * 4);
    ASSERT_EQ(libyuv::I420ToARGBMatrix(luma.data(), size.width, cb.data(), chromaWidth, cr.data(),
                                       chromaWidth, whole.data(), size.width * 4, &libyuv::kYuvH709Constants,
                                       size.width, size.height),
              0);
    for (int y = 0; y < size.height; ++y) {
      const uint8_t* row = converted->planes[0] + static_cast<ptrdiff_t>(y) * converted->strides[0];
      ASSERT_TRUE(
          std::equal(row, row + 4 * size.width, whole.data() + static_cast<ptrdiff_t>(y) * size.width * 4))
          << "row " << y;
    }
  }
}

/// The samples of an access unit as libavcodec's own decoder gives them.
Samples decodeApart(const std::vector<Bytes>& units) {
  AVCodecContext* context = avcodec_alloc_context3(avcodec_find_decoder(AV_CODEC_ID_HEVC));
  avcodec_open2(context, context->codec, nullptr);
  AVPacket* packet = av_packet_alloc();
  AVFrame* frame = av_frame_alloc();
  Samples samples{};
  for (const Bytes& unit : units) {
    av_new_packet(packet, static_cast<int>(unit.size()));
    std::ranges::copy(unit, packet->data);
    avcodec_send_packet(context, packet);
    av_packet_unref(packet);
    while (avcodec_receive_frame(context, frame) == 0) {
      EXPECT_EQ(frame->format, AV_PIX_FMT_YUV420P10LE);
      samples = {frame->width, frame->height, {}, {}, {}};
      for (int y = 0; y < frame->height; ++y) {
        const auto* row = reinterpret_cast<const uint16_t*>(frame->data[0] + y * frame->linesize[0]);
        samples.y.insert(samples.y.end(), row, row + frame->width);
      }
      for (int y = 0; y < (frame->height + 1) / 2; ++y) {
        const auto* cb = reinterpret_cast<const uint16_t*>(frame->data[1] + y * frame->linesize[1]);
        const auto* cr = reinterpret_cast<const uint16_t*>(frame->data[2] + y * frame->linesize[2]);
        samples.cb.insert(samples.cb.end(), cb, cb + samples.chromaWidth());
        samples.cr.insert(samples.cr.end(), cr, cr + samples.chromaWidth());
      }
    }
  }
  av_frame_free(&frame);
  av_packet_free(&packet);
  avcodec_free_context(&context);
  return samples;
}

/// Two frames of a real Main10 stream: dark to the PQ peak from left to right, with saturated colours
/// in bands.
std::vector<Bytes> main10Ramp() {
  EncodedStream stream(platform::VideoFormat::HevcHdr10, {320, 180});
  platform::Picture picture = stream.picture();
  fillPicture(picture, [](int plane, int x, int y) {
    if (plane == 0) return 64 + x * 876 / 319;
    return std::clamp(512 + ((plane == 1 ? y : x) / 10 % 9 - 4) * 100, 64, 960);
  });
  return {stream.encode(picture), stream.encode(picture)};
}

TEST(BgraPool, KeepsItsMinimumOnceABurstIsOverAndReusesWhatNobodyHolds) {
  platform::BgraPool pool({16, 8}, 4);
  uint8_t* pixels = nullptr;
  std::vector<platform::ImageRef> held;
  for (int i = 0; i < 7; ++i) held.push_back(pool.acquire(pixels));
  EXPECT_EQ(pool.kept(), 7);
  held.clear();
  const platform::ImageRef again = pool.acquire(pixels);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(pool.kept(), 4);
  for (int i = 0; i < 3; ++i) held.push_back(pool.acquire(pixels));
  EXPECT_EQ(pool.kept(), 4) << "made a picture while it had one that nobody held";
}

TEST(Hdr10ToneMapper, MapsARealMain10StreamAsTheCurveSays) {
  const std::vector<Bytes> units = main10Ramp();

  WatchedDecoder watched;
  for (const Bytes& unit : units) EXPECT_TRUE(watched.decode(2, unit, /*hdr10=*/true));
  ASSERT_TRUE(watched.settled());
  EXPECT_THAT(watched.log(),
              Contains("libavcodec H.265 Main10 HDR10 ready (320x180, 10bit-yuv420p10le+ToneMapped)"));
  const QImage shown = watched.decoder.copyLatestPicture();
  ASSERT_EQ(shown.size(), QSize(320, 180));
  EXPECT_EQ(watched.decoder.copyLatestPlanes().layout, app::PicturePlanes::Layout::Bgra);

  const Samples samples = decodeApart(units);
  ASSERT_EQ(samples.width, 320);
  EXPECT_LE(largestError(samples, false, shown.constBits(), static_cast<int>(shown.bytesPerLine())), 1.0);
  // The picture spans the range: black on the left, near white on the right.
  EXPECT_LT(qGray(shown.pixel(0, 90)), 40);
  EXPECT_GT(qGray(shown.pixel(319, 90)), 200);
}

// Without the mark, ten bits are plain BT.709: no tone curve.
TEST(Hdr10ToneMapper, LeavesATenBitStreamWithoutTheMarkToAPlainConversion) {
  const std::vector<Bytes> units = main10Ramp();
  WatchedDecoder watched;
  for (const Bytes& unit : units) EXPECT_TRUE(watched.decode(2, unit, /*hdr10=*/false));
  ASSERT_TRUE(watched.settled());
  const QImage shown = watched.decoder.copyLatestPicture();
  ASSERT_EQ(shown.size(), QSize(320, 180));

  const Samples samples = decodeApart(units);
  const platform::DecodedImage image = samples.image(false);
  std::vector<uint8_t> plain(static_cast<size_t>(samples.width) * samples.height * 4);
  ASSERT_TRUE(platform::convertToBgra(image, plain.data(), samples.width * 4));
  for (int y = 0; y < samples.height; ++y) {
    const uint8_t* row = shown.constScanLine(y);
    ASSERT_TRUE(std::equal(row, row + 4 * samples.width, plain.data() + ptrdiff_t{y} * samples.width * 4))
        << "row " << y;
  }
}

}  // namespace
}  // namespace quorvane::engine
