#include "engine/video/hdr10_tone_mapper.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <functional>
#include <numbers>

namespace quorvane::engine {

using platform::DecodedImage;
using platform::ImageLayout;
using platform::ImageRef;

namespace {

constexpr int kPooledPictures = 4;
/// A picture is tone mapped after it has been decoded and before the next one is, so the decoder's
/// threads are idle meanwhile: every core takes part, up to this many.
constexpr int kMostBands = 16;
constexpr double kReferenceWhiteNits = 203;
constexpr float kRollOffKnee = 0.75F;

// Both curves are worked out in registers, without a table in memory to look values up in. The PQ
// curve is a polynomial of the fifth degree on each eighth of the signal, its coefficients picked by
// the eighth; the sRGB power v^(1/2.4) of v = 2^e m is 2^(e/2.4) m^(1/2.4), a factor for each octave
// and a cubic over the mantissa (within 1.1e-4 of it). Together they keep the bytes within a quarter
// of a step of the exact curve, before rounding.
constexpr int kPqPieces = 8;
constexpr int kPqDegree = 5;
constexpr double kSrgbLinearEnd = 0.0031308;
constexpr float kSrgbLinearSlope255 = 12.92F * 255;
/// The octaves of the power segment: 2^-9 < 0.0031308, up to 1.
constexpr int kLowestSrgbOctave = -9;
constexpr float kSrgbPowerStart = 1.0F / 512;
constexpr float kMantissaPower[4] = {0.46108379F, 0.68860106F, -0.17331086F, 0.023732815F};

double pqToNits(double signal) {
  constexpr double m1 = 2610.0 / 16384;
  constexpr double m2 = 2523.0 / 32;
  constexpr double c1 = 3424.0 / 4096;
  constexpr double c2 = 2413.0 / 128;
  constexpr double c3 = 2392.0 / 128;
  const double n = std::pow(std::max(signal, 0.0), 1 / m2);
  return std::pow(std::max(n - c1, 0.0) / std::max(c2 - c3 * n, 0.000001), 1 / m1) * 10000;
}

/// The coefficients, lowest power first, of the polynomial of `degree` through `curve` at the
/// Chebyshev points of 0..1, which keep its error near the least over the whole span.
std::vector<double> interpolate(int degree, const std::function<double(double)>& curve) {
  const int size = degree + 1;
  // Solved by elimination, row by row: powers of the point, then the curve's value there.
  std::vector<std::vector<double>> rows(size);
  for (int i = 0; i < size; ++i) {
    const double at = (1 + std::cos(std::numbers::pi * (i + 0.5) / size)) / 2;
    for (int power = 0; power < size; ++power) rows[i].push_back(std::pow(at, power));
    rows[i].push_back(curve(at));
  }
  for (int column = 0; column < size; ++column) {
    const auto pivot = std::max_element(
        rows.begin() + column, rows.end(),
        [column](const auto& a, const auto& b) { return std::abs(a[column]) < std::abs(b[column]); });
    std::swap(rows[column], *pivot);
    for (int i = 0; i < size; ++i) {
      if (i == column) continue;
      const double factor = rows[i][column] / rows[column][column];
      for (int k = column; k <= size; ++k) rows[i][k] -= factor * rows[column][k];
    }
  }
  std::vector<double> coefficients;
  for (int i = 0; i < size; ++i) coefficients.push_back(rows[i][size] / rows[i][i]);
  return coefficients;
}

}  // namespace

struct Hdr10ToneMapper::Rows {
  const DecodedImage& source;
  uint8_t* output;
  int outputStride;
  // Code values to normalised luma, and the chroma offsets.
  float lumaOffset, lumaScale, chromaScale;
};

Hdr10ToneMapper::Hdr10ToneMapper() : bands_("quorvane-tone", std::clamp(coreCount(), 1, kMostBands)) {
  for (int piece = 0; piece < kPqPieces; ++piece) {
    const auto coefficients = interpolate(
        kPqDegree, [piece](double at) { return pqToNits((piece + at) / kPqPieces) / kReferenceWhiteNits; });
    for (int power = 0; power <= kPqDegree; ++power)
      pqPolynomials_[power][piece] = static_cast<float>(coefficients[power]);
  }
  for (int octave = 0; octave < static_cast<int>(octaveScales_.size()); ++octave)
    octaveScales_[octave] = static_cast<float>(1.055 * 255 * std::exp2((octave + kLowestSrgbOctave) / 2.4));
}

ImageRef Hdr10ToneMapper::acquireOutputLocked(platform::Size size, uint8_t*& pixels) {
  if (!pool_ || pool_->size() != size) pool_ = std::make_unique<platform::BgraPool>(size, kPooledPictures);
  return pool_->acquire(pixels);
}

namespace {

/// One row of the picture and what it is mapped with.
struct Row {
  const uint16_t* luma;
  const uint16_t* cb;  ///< Chroma of the row, one sample for two pixels.
  const uint16_t* cr;
  uint8_t* out;
  int width;
  int chromaWidth;
  uint32_t y;
  float lumaOffset, lumaScale, chromaScale;
  const float* pqPolynomials;
  const float* octaveScales;
};

// The curve is written once, for a number type that is either one float or eight of them in a
// vector register; only picking coefficients and factors, and conversions, differ between the two.
using Floats8 = float __attribute__((vector_size(32)));
using Ints8 = int32_t __attribute__((vector_size(32)));

#define ALWAYS_INLINE [[gnu::always_inline]] inline

template <typename F>
ALWAYS_INLINE F splat(float value) {
  return F{} + value;
}
template <typename F>
ALWAYS_INLINE F larger(F a, F b) {
  return a > b ? a : b;
}
template <typename F>
ALWAYS_INLINE F smaller(F a, F b) {
  return a < b ? a : b;
}
template <typename F>
ALWAYS_INLINE F clampUnit(F value) {
  return smaller(larger(value, F{}), splat<F>(1));
}

/// Coefficient `power` of the PQ polynomial of each piece.
ALWAYS_INLINE float coefficient(const float* polynomials, int power, int32_t piece) {
  return polynomials[power * kPqPieces + piece];
}
ALWAYS_INLINE Floats8 coefficient(const float* polynomials, int power, Ints8 piece) {
  static_assert(kPqPieces == 8, "one register holds a coefficient of every piece");
  Floats8 pieces;
  std::memcpy(&pieces, polynomials + power * kPqPieces, sizeof pieces);
  return __builtin_shuffle(pieces, piece);
}

ALWAYS_INLINE int32_t truncated(float value) {
  return static_cast<int32_t>(value);
}
ALWAYS_INLINE Ints8 truncated(Floats8 value) {
  return __builtin_convertvector(value, Ints8);
}
ALWAYS_INLINE float widened(int32_t value) {
  return static_cast<float>(value);
}
ALWAYS_INLINE Floats8 widened(Ints8 value) {
  return __builtin_convertvector(value, Floats8);
}

/// Linear light of PQ signals, clamped to 0..1.
template <typename F>
ALWAYS_INLINE F pqLinear(const float* polynomials, F signal) {
  const F at = clampUnit(signal) * kPqPieces;
  const auto piece = truncated(smaller(at, splat<F>(kPqPieces - 1)));
  const F within = at - widened(piece);
  F sum = coefficient(polynomials, kPqDegree, piece);
#pragma GCC unroll 8
  for (int power = kPqDegree - 1; power >= 0; --power)
    sum = sum * within + coefficient(polynomials, power, piece);
  return sum;
}

ALWAYS_INLINE int32_t bitsOf(float value) {
  return std::bit_cast<int32_t>(value);
}
ALWAYS_INLINE Ints8 bitsOf(Floats8 value) {
  return reinterpret_cast<Ints8>(value);
}
ALWAYS_INLINE float fromBits(int32_t bits) {
  return std::bit_cast<float>(bits);
}
ALWAYS_INLINE Floats8 fromBits(Ints8 bits) {
  return reinterpret_cast<Floats8>(bits);
}

/// 1.055 x 255 x 2^(e/2.4) for the octave e of the power segment, counted from the lowest.
ALWAYS_INLINE float octaveScale(const float* scales, int32_t octave) {
  return scales[octave];
}
ALWAYS_INLINE Floats8 octaveScale(const float* scales, Ints8 octave) {
  Floats8 low, high;
  std::memcpy(&low, scales, sizeof low);
  std::memcpy(&high, scales + 8, sizeof high);
  return __builtin_shuffle(low, high, octave);
}

/// The sRGB value times 255 of linear light, which is not negative, clamped to 1.
template <typename F>
ALWAYS_INLINE F srgb255(const float* octaveScales, F linear) {
  const F value = smaller(linear, splat<F>(1));
  const auto bits = bitsOf(larger(value, splat<F>(kSrgbPowerStart)));
  const auto octave = (bits >> 23) - (127 + kLowestSrgbOctave);
  const F m = fromBits((bits & 0x7FFFFF) | 0x3F800000);
  const F power =
      kMantissaPower[0] + m * (kMantissaPower[1] + m * (kMantissaPower[2] + m * kMantissaPower[3]));
  return value <= static_cast<float>(kSrgbLinearEnd)
             ? value * kSrgbLinearSlope255
             : octaveScale(octaveScales, octave) * power - 0.055F * 255;
}

template <typename F>
struct Encoded {
  F b, g, r;  ///< As `encoded` gives them.
};

/// Linear light to the sRGB curve, dithered, plus a half to round when truncated, and clamped. The
/// sum cannot fall below 0: the curve starts at 0 and the dither at -0.5.
template <typename F>
ALWAYS_INLINE F encoded(const Row& row, F linear, F ditherAndHalf) {
  return smaller(srgb255(row.octaveScales, linear) + ditherAndHalf, splat<F>(255.5F));
}

/// The whole curve for one pixel or eight: code values in, encoded BGR out.
template <typename F>
ALWAYS_INLINE Encoded<F> mapPixel(const Row& row, F lumaCode, F cbCode, F crCode, F ditherAndHalf) {
  const F grey = clampUnit((lumaCode - row.lumaOffset) * (1 / row.lumaScale));
  const F cb = (cbCode - 512) * (1 / row.chromaScale);
  const F cr = (crCode - 512) * (1 / row.chromaScale);
  // BT.2020 non-constant luminance to PQ-encoded R'G'B', then to linear light.
  const F r2020 = pqLinear(row.pqPolynomials, grey + 1.4746F * cr);
  const F g2020 = pqLinear(row.pqPolynomials, grey - 0.164553F * cb - 0.571353F * cr);
  const F b2020 = pqLinear(row.pqPolynomials, grey + 1.8814F * cb);
  F r = larger(1.660491F * r2020 - 0.587641F * g2020 - 0.072850F * b2020, F{});
  F g = larger(-0.124550F * r2020 + 1.132900F * g2020 - 0.008349F * b2020, F{});
  F b = larger(-0.018151F * r2020 - 0.100579F * g2020 + 1.118730F * b2020, F{});
  // Highlights above the knee roll off towards 1, keeping the pixel's colour ratios.
  const F light = 0.2126F * r + 0.7152F * g + 0.0722F * b;
  // The rolled luminance knee + (1 - knee) over / ((1 - knee) + over), over the luminance, on one
  // fraction: (knee (1 - knee) + over) / (((1 - knee) + over) luminance).
  const F over = larger(light - kRollOffKnee, F{});
  const F scale = light > kRollOffKnee
                      ? (kRollOffKnee * (1 - kRollOffKnee) + over) /
                            (((1 - kRollOffKnee) + over) * larger(light, splat<F>(kRollOffKnee)))
                      : splat<F>(1);
  return {encoded(row, b * scale, ditherAndHalf), encoded(row, g * scale, ditherAndHalf),
          encoded(row, r * scale, ditherAndHalf)};
}

/// The ordered dither of a pixel, in -0.5..0.5, plus a half; it depends on the column only through its
/// last four bits.
float ditherAt(uint32_t x, uint32_t y) {
  return static_cast<float>((x * 73 ^ y * 151) & 15) / 15;
}

float code(uint16_t sample) {
  return static_cast<float>(sample & 0x3FF);
}

void mapPixels(const Row& row, int from) {
  for (int x = from; x < row.width; ++x) {
    const int column = std::min(x / 2, row.chromaWidth - 1);
    const Encoded<float> pixel = mapPixel(row, code(row.luma[x]), code(row.cb[column]), code(row.cr[column]),
                                          ditherAt(static_cast<uint32_t>(x), row.y));
    uint8_t* out = row.out + 4 * static_cast<ptrdiff_t>(x);
    out[0] = static_cast<uint8_t>(pixel.b);
    out[1] = static_cast<uint8_t>(pixel.g);
    out[2] = static_cast<uint8_t>(pixel.r);
    out[3] = 255;
  }
}

#define VECTOR_CODE [[gnu::target("avx2,fma")]]

ALWAYS_INLINE Floats8 codes(Ints8 samples) {
  return __builtin_convertvector(samples & 0x3FF, Floats8);
}

/// Four chroma samples, each for two pixels.
ALWAYS_INLINE Floats8 chromaCodes(const uint16_t* samples) {
  using Shorts4 = uint16_t __attribute__((vector_size(8)));
  using Ints4 = int32_t __attribute__((vector_size(16)));
  Shorts4 four;
  std::memcpy(&four, samples, sizeof four);
  const Ints4 wide = __builtin_convertvector(four, Ints4);
  return codes(__builtin_shufflevector(wide, wide, 0, 0, 1, 1, 2, 2, 3, 3));
}

/// The same as `mapPixels`, eight pixels at a time; returns where the scalar code is to go on.
VECTOR_CODE int mapPixelsAvx2(const Row& row) {
  using Shorts8 = uint16_t __attribute__((vector_size(16)));
  Floats8 dithers[2];
  for (int lane = 0; lane < 16; ++lane) dithers[lane / 8][lane % 8] = ditherAt(lane, row.y);
  int x = 0;
  for (; x + 8 <= row.width; x += 8) {
    Shorts8 luma;
    std::memcpy(&luma, row.luma + x, sizeof luma);
    const Encoded<Floats8> pixels =
        mapPixel(row, codes(__builtin_convertvector(luma, Ints8)), chromaCodes(row.cb + x / 2),
                 chromaCodes(row.cr + x / 2), dithers[(x / 8) & 1]);
    const Ints8 packed = __builtin_convertvector(pixels.b, Ints8) |
                         __builtin_convertvector(pixels.g, Ints8) << 8 |
                         __builtin_convertvector(pixels.r, Ints8) << 16 | static_cast<int32_t>(0xFF000000U);
    std::memcpy(row.out + 4 * static_cast<ptrdiff_t>(x), &packed, sizeof packed);
  }
  return x;
}

#undef ALWAYS_INLINE
#undef VECTOR_CODE

}  // namespace

void Hdr10ToneMapper::mapRows(const Rows& rows, int first, int end) const {
  const DecodedImage& source = rows.source;
  const int chromaHeight = (source.size.height + 1) / 2;
  static const bool vectors = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
  for (int y = first; y < end; ++y) {
    const int chromaRow = std::min(y / 2, chromaHeight - 1);
    const auto plane = [&](int index, int line) {
      return reinterpret_cast<const uint16_t*>(source.planes[index] +
                                               ptrdiff_t{line} * source.strides[index]);
    };
    const Row row{plane(0, y),
                  plane(1, chromaRow),
                  plane(2, chromaRow),
                  rows.output + static_cast<ptrdiff_t>(y) * rows.outputStride,
                  source.size.width,
                  (source.size.width + 1) / 2,
                  static_cast<uint32_t>(y),
                  rows.lumaOffset,
                  rows.lumaScale,
                  rows.chromaScale,
                  pqPolynomials_.front().data(),
                  octaveScales_.data()};
    mapPixels(row, vectors ? mapPixelsAvx2(row) : 0);
  }
}

ImageRef Hdr10ToneMapper::toneMap10BitToBgra(const DecodedImage& source) {
  if (source.layout != ImageLayout::Yuv420P10 || source.size.width <= 0 || source.size.height <= 0)
    return nullptr;
  const std::lock_guard lock(mutex_);
  uint8_t* pixels = nullptr;
  ImageRef output = acquireOutputLocked(source.size, pixels);
  if (!output) return nullptr;
  const Rows rows = source.fullRange ? Rows{source, pixels, output->strides[0], 0, 1023, 1023}
                                     : Rows{source, pixels, output->strides[0], 64, 876, 896};
  const int height = source.size.height;
  bands_.run(
      [&](int index, int count) { mapRows(rows, height * index / count, height * (index + 1) / count); });
  return output;
}

ImageRef Hdr10ToneMapper::fallbackToBgra(const DecodedImage& source) {
  if (source.size.width <= 0 || source.size.height <= 0) return nullptr;
  const std::lock_guard lock(mutex_);
  uint8_t* pixels = nullptr;
  ImageRef output = acquireOutputLocked(source.size, pixels);
  if (!output || !platform::convertToBgra(source, pixels, output->strides[0], bands_)) return nullptr;
  return output;
}

}  // namespace quorvane::engine
