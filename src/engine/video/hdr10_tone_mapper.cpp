#include "engine/video/hdr10_tone_mapper.h"

#include <immintrin.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <thread>

namespace quorvane::engine {

using platform::DecodedImage;
using platform::ImageLayout;
using platform::ImageRef;

namespace {

constexpr int kPooledPictures = 4;
constexpr int kMostWorkers = 8;
constexpr double kReferenceWhiteNits = 203;
constexpr float kRollOffKnee = 0.75F;

double pqToNits(double signal) {
  constexpr double m1 = 2610.0 / 16384;
  constexpr double m2 = 2523.0 / 32;
  constexpr double c1 = 3424.0 / 4096;
  constexpr double c2 = 2413.0 / 128;
  constexpr double c3 = 2392.0 / 128;
  const double n = std::pow(std::max(signal, 0.0), 1 / m2);
  return std::pow(std::max(n - c1, 0.0) / std::max(c2 - c3 * n, 0.000001), 1 / m1) * 10000;
}

double srgbEncode(double linear) {
  return linear <= 0.0031308 ? 12.92 * linear : 1.055 * std::pow(std::max(linear, 0.000001), 1 / 2.4) - 0.055;
}

}  // namespace

struct Hdr10ToneMapper::Rows {
  const DecodedImage& source;
  uint8_t* output;
  int outputStride;
  // Code values to normalised luma, and the chroma offsets.
  float lumaOffset, lumaScale, chromaScale;
};

Hdr10ToneMapper::Hdr10ToneMapper()
    : pqToLinear_(kCurveSteps + 1),
      linearToSrgb255_(kCurveSteps + 1),
      workers_(std::clamp(static_cast<int>(std::thread::hardware_concurrency()) / 2, 1, kMostWorkers)) {
  for (int i = 0; i <= kCurveSteps; ++i) {
    const double at = static_cast<double>(i) / kCurveSteps;
    pqToLinear_[i] = static_cast<float>(pqToNits(at) / kReferenceWhiteNits);
    linearToSrgb255_[i] = static_cast<float>(srgbEncode(at) * 255);
  }
}

ImageRef Hdr10ToneMapper::acquireOutputLocked(platform::Size size, uint8_t*& pixels) {
  if (!pool_ || pool_->size() != size) pool_ = std::make_unique<platform::BgraPool>(size, kPooledPictures);
  return pool_->acquire(pixels);
}

namespace {

constexpr float kSteps = Hdr10ToneMapper::kCurveSteps;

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
  const float* pqToLinear;
  const float* linearToSrgb255;
};

int position(float value) {
  return static_cast<int>(std::clamp(value, 0.0F, 1.0F) * kSteps + 0.5F);
}

void mapPixels(const Row& row, int from) {
  for (int x = from; x < row.width; ++x) {
    const int column = std::min(x / 2, row.chromaWidth - 1);
    const float cb = (static_cast<float>(row.cb[column] & 0x3FF) - 512) / row.chromaScale;
    const float cr = (static_cast<float>(row.cr[column] & 0x3FF) - 512) / row.chromaScale;
    const float grey =
        std::clamp((static_cast<float>(row.luma[x] & 0x3FF) - row.lumaOffset) / row.lumaScale, 0.0F, 1.0F);
    // BT.2020 non-constant luminance to PQ-encoded R'G'B', then to linear light.
    const float r2020 = row.pqToLinear[position(grey + 1.4746F * cr)];
    const float g2020 = row.pqToLinear[position(grey - 0.164553F * cb - 0.571353F * cr)];
    const float b2020 = row.pqToLinear[position(grey + 1.8814F * cb)];
    float r = std::max(1.660491F * r2020 - 0.587641F * g2020 - 0.072850F * b2020, 0.0F);
    float g = std::max(-0.124550F * r2020 + 1.132900F * g2020 - 0.008349F * b2020, 0.0F);
    float b = std::max(-0.018151F * r2020 - 0.100579F * g2020 + 1.118730F * b2020, 0.0F);
    // Highlights above the knee roll off towards 1, keeping the pixel's colour ratios.
    const float light = 0.2126F * r + 0.7152F * g + 0.0722F * b;
    if (light > kRollOffKnee) {
      const float over = light - kRollOffKnee;
      const float scale = (kRollOffKnee + (1 - kRollOffKnee) * over / ((1 - kRollOffKnee) + over)) / light;
      r *= scale;
      g *= scale;
      b *= scale;
    }
    const auto n = (static_cast<uint32_t>(x) * 73 ^ row.y * 151) & 15;
    const float dither = static_cast<float>(n) / 15 - 0.5F;
    const auto byte = [&](float linear) {
      return static_cast<uint8_t>(std::clamp(row.linearToSrgb255[position(linear)] + dither, 0.0F, 255.0F) +
                                  0.5F);
    };
    uint8_t* pixel = row.out + 4 * static_cast<ptrdiff_t>(x);
    pixel[0] = byte(b);
    pixel[1] = byte(g);
    pixel[2] = byte(r);
    pixel[3] = 255;
  }
}

#define VECTOR_CODE [[gnu::target("avx2,fma")]]

/// Table positions of eight values, clamped to 0..1.
VECTOR_CODE __m256i positions(__m256 value) {
  const __m256 clamped = _mm256_min_ps(_mm256_max_ps(value, _mm256_setzero_ps()), _mm256_set1_ps(1));
  return _mm256_cvttps_epi32(_mm256_fmadd_ps(clamped, _mm256_set1_ps(kSteps), _mm256_set1_ps(0.5F)));
}

/// Eight table entries. Plain loads: hardware gathers are slow on processors patched against leaks
/// through them.
VECTOR_CODE __m256 lookup(const float* table, __m256i positions) {
  alignas(32) int32_t at[8];
  _mm256_store_si256(reinterpret_cast<__m256i*>(at), positions);
  return _mm256_setr_ps(table[at[0]], table[at[1]], table[at[2]], table[at[3]], table[at[4]], table[at[5]],
                        table[at[6]], table[at[7]]);
}

/// Four chroma samples, each for two pixels, centred and scaled.
VECTOR_CODE __m256 chromaFor(const uint16_t* samples, float scale) {
  const __m128i four = _mm_cvtepu16_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(samples)));
  const __m256i doubled = _mm256_set_m128i(_mm_unpackhi_epi32(four, four), _mm_unpacklo_epi32(four, four));
  const __m256 codes = _mm256_cvtepi32_ps(_mm256_and_si256(doubled, _mm256_set1_epi32(0x3FF)));
  return _mm256_mul_ps(_mm256_sub_ps(codes, _mm256_set1_ps(512)), _mm256_set1_ps(1 / scale));
}

VECTOR_CODE __m256 mix(__m256 r, __m256 g, __m256 b, float kr, float kg, float kb) {
  return _mm256_fmadd_ps(_mm256_set1_ps(kr), r,
                         _mm256_fmadd_ps(_mm256_set1_ps(kg), g, _mm256_mul_ps(_mm256_set1_ps(kb), b)));
}

/// Encoded, dithered bytes of eight linear values.
VECTOR_CODE __m256i bytesOf(__m256 linear, __m256 dither, const float* linearToSrgb255) {
  const __m256 encoded = _mm256_add_ps(lookup(linearToSrgb255, positions(linear)), dither);
  const __m256 clamped = _mm256_min_ps(_mm256_max_ps(encoded, _mm256_setzero_ps()), _mm256_set1_ps(255));
  return _mm256_cvttps_epi32(_mm256_add_ps(clamped, _mm256_set1_ps(0.5F)));
}

/// The same as `mapPixels`, eight pixels at a time; returns where the scalar code is to go on.
VECTOR_CODE int mapPixelsAvx2(const Row& row) {
  const __m256 zero = _mm256_setzero_ps();
  const __m256 one = _mm256_set1_ps(1);
  const __m256 knee = _mm256_set1_ps(kRollOffKnee);
  const __m256 headroom = _mm256_set1_ps(1 - kRollOffKnee);
  // The dither depends on the column only through its last four bits: two vectors serve the row.
  __m256 dithers[2];
  for (int half = 0; half < 2; ++half) {
    alignas(32) float values[8];
    for (int lane = 0; lane < 8; ++lane) {
      const uint32_t n = (static_cast<uint32_t>(8 * half + lane) * 73 ^ row.y * 151) & 15;
      values[lane] = static_cast<float>(n) / 15 - 0.5F;
    }
    dithers[half] = _mm256_load_ps(values);
  }
  const __m256 lumaScale = _mm256_set1_ps(1 / row.lumaScale);
  int x = 0;
  for (; x + 8 <= row.width; x += 8) {
    const __m256i lumaCodes = _mm256_and_si256(
        _mm256_cvtepu16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(row.luma + x))),
        _mm256_set1_epi32(0x3FF));
    const __m256 grey = _mm256_min_ps(
        _mm256_max_ps(
            _mm256_mul_ps(_mm256_sub_ps(_mm256_cvtepi32_ps(lumaCodes), _mm256_set1_ps(row.lumaOffset)),
                          lumaScale),
            zero),
        one);
    const __m256 cb = chromaFor(row.cb + x / 2, row.chromaScale);
    const __m256 cr = chromaFor(row.cr + x / 2, row.chromaScale);
    const __m256 rSignal = _mm256_fmadd_ps(_mm256_set1_ps(1.4746F), cr, grey);
    const __m256 gSignal = _mm256_fnmadd_ps(_mm256_set1_ps(0.571353F), cr,
                                            _mm256_fnmadd_ps(_mm256_set1_ps(0.164553F), cb, grey));
    const __m256 bSignal = _mm256_fmadd_ps(_mm256_set1_ps(1.8814F), cb, grey);
    const __m256 r2020 = lookup(row.pqToLinear, positions(rSignal));
    const __m256 g2020 = lookup(row.pqToLinear, positions(gSignal));
    const __m256 b2020 = lookup(row.pqToLinear, positions(bSignal));
    __m256 r = _mm256_max_ps(mix(r2020, g2020, b2020, 1.660491F, -0.587641F, -0.072850F), zero);
    __m256 g = _mm256_max_ps(mix(r2020, g2020, b2020, -0.124550F, 1.132900F, -0.008349F), zero);
    __m256 b = _mm256_max_ps(mix(r2020, g2020, b2020, -0.018151F, -0.100579F, 1.118730F), zero);
    const __m256 light = mix(r, g, b, 0.2126F, 0.7152F, 0.0722F);
    const __m256 over = _mm256_max_ps(_mm256_sub_ps(light, knee), zero);
    const __m256 mapped =
        _mm256_add_ps(knee, _mm256_div_ps(_mm256_mul_ps(headroom, over), _mm256_add_ps(headroom, over)));
    const __m256 bright = _mm256_cmp_ps(light, knee, _CMP_GT_OQ);
    const __m256 scale = _mm256_blendv_ps(one, _mm256_div_ps(mapped, _mm256_max_ps(light, knee)), bright);
    r = _mm256_mul_ps(r, scale);
    g = _mm256_mul_ps(g, scale);
    b = _mm256_mul_ps(b, scale);
    const __m256 dither = dithers[(x / 8) & 1];
    const __m256i pixels =
        _mm256_or_si256(_mm256_or_si256(bytesOf(b, dither, row.linearToSrgb255),
                                        _mm256_slli_epi32(bytesOf(g, dither, row.linearToSrgb255), 8)),
                        _mm256_or_si256(_mm256_slli_epi32(bytesOf(r, dither, row.linearToSrgb255), 16),
                                        _mm256_set1_epi32(static_cast<int>(0xFF000000U))));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(row.out + 4 * static_cast<ptrdiff_t>(x)), pixels);
  }
  return x;
}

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
                  pqToLinear_.data(),
                  linearToSrgb255_.data()};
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
  const int bands = std::min(workers_, height);
  {
    std::vector<std::jthread> helpers;
    for (int band = 1; band < bands; ++band) {
      helpers.emplace_back([&, band] { mapRows(rows, height * band / bands, height * (band + 1) / bands); });
    }
    mapRows(rows, 0, height / bands);
  }
  return output;
}

ImageRef Hdr10ToneMapper::fallbackToBgra(const DecodedImage& source) {
  if (source.size.width <= 0 || source.size.height <= 0) return nullptr;
  const std::lock_guard lock(mutex_);
  uint8_t* pixels = nullptr;
  ImageRef output = acquireOutputLocked(source.size, pixels);
  if (!output || !platform::convertToBgra(source, pixels, output->strides[0])) return nullptr;
  return output;
}

}  // namespace quorvane::engine
