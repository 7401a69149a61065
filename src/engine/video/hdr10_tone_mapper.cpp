#include "engine/video/hdr10_tone_mapper.h"

#include <algorithm>
#include <cmath>
#include <thread>

namespace quorvane::engine {

using platform::DecodedImage;
using platform::ImageLayout;
using platform::ImageRef;

namespace {

constexpr int kPooledPictures = 4;
constexpr int kMostWorkers = 4;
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

void Hdr10ToneMapper::mapRows(const Rows& rows, int first, int end) const {
  const DecodedImage& source = rows.source;
  const int width = source.size.width;
  const int chromaWidth = (width + 1) / 2;
  const int chromaHeight = (source.size.height + 1) / 2;
  const auto curve = [&](const std::vector<float>& table, float at) {
    return table[static_cast<int>(std::clamp(at, 0.0F, 1.0F) * kCurveSteps + 0.5F)];
  };
  for (int y = first; y < end; ++y) {
    const auto* luma =
        reinterpret_cast<const uint16_t*>(source.planes[0] + static_cast<ptrdiff_t>(y) * source.strides[0]);
    const int chromaRow = std::min(y / 2, chromaHeight - 1);
    const auto* cbRow =
        reinterpret_cast<const uint16_t*>(source.planes[1] + ptrdiff_t{chromaRow} * source.strides[1]);
    const auto* crRow =
        reinterpret_cast<const uint16_t*>(source.planes[2] + ptrdiff_t{chromaRow} * source.strides[2]);
    uint8_t* out = rows.output + static_cast<ptrdiff_t>(y) * rows.outputStride;
    for (int x = 0; x < width; ++x) {
      const int column = std::min(x / 2, chromaWidth - 1);
      const float cb = (static_cast<float>(cbRow[column] & 0x3FF) - 512) / rows.chromaScale;
      const float cr = (static_cast<float>(crRow[column] & 0x3FF) - 512) / rows.chromaScale;
      const float grey =
          std::clamp((static_cast<float>(luma[x] & 0x3FF) - rows.lumaOffset) / rows.lumaScale, 0.0F, 1.0F);
      // BT.2020 non-constant luminance to PQ-encoded R'G'B', then to linear light.
      const float r2020 = curve(pqToLinear_, grey + 1.4746F * cr);
      const float g2020 = curve(pqToLinear_, grey - 0.164553F * cb - 0.571353F * cr);
      const float b2020 = curve(pqToLinear_, grey + 1.8814F * cb);
      float r = std::max(1.660491F * r2020 - 0.587641F * g2020 - 0.072850F * b2020, 0.0F);
      float g = std::max(-0.124550F * r2020 + 1.132900F * g2020 - 0.008349F * b2020, 0.0F);
      float b = std::max(-0.018151F * r2020 - 0.100579F * g2020 + 1.118730F * b2020, 0.0F);
      const float light = 0.2126F * r + 0.7152F * g + 0.0722F * b;
      if (light > kRollOffKnee) {
        const float over = light - kRollOffKnee;
        const float scale = (kRollOffKnee + (1 - kRollOffKnee) * over / ((1 - kRollOffKnee) + over)) / light;
        r *= scale;
        g *= scale;
        b *= scale;
      }
      const auto n = (static_cast<uint32_t>(x) * 73 ^ static_cast<uint32_t>(y) * 151) & 15;
      const float dither = static_cast<float>(n) / 15 - 0.5F;
      const auto byte = [&](float linear) {
        return static_cast<uint8_t>(std::clamp(curve(linearToSrgb255_, linear) + dither, 0.0F, 255.0F) +
                                    0.5F);
      };
      out[4 * x] = byte(b);
      out[4 * x + 1] = byte(g);
      out[4 * x + 2] = byte(r);
      out[4 * x + 3] = 255;
    }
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
