#include "platform/linux/capture/rgb_image.h"

#include <libyuv/planar_functions.h>
#include <libyuv/scale_argb.h>

// A second copy of a loop for processors with AVX2, chosen when the program loads.
#if defined(__x86_64__) && !defined(__clang__) && !defined(__SANITIZE_THREAD__)
#define WIDEST_VECTORS __attribute__((target_clones("avx2", "default")))
#else
#define WIDEST_VECTORS
#endif

namespace quorvane::platform {
namespace {

/// One row of the BT.709 matrix for video range, in 16-bit fixed point.
struct Weights {
  int32_t red, green, blue, offset;
};
constexpr int kFractionBits = 16;
constexpr Weights kLuma{11966, 40254, 4064, 16};
constexpr Weights kBlueDifference{-6596, -22188, 28784, 128};
constexpr Weights kRedDifference{28784, -26145, -2639, 128};

constexpr uint32_t kRedAndBlue = 0x00FF00FF;
constexpr uint32_t kGreen = 0x0000FF00;

/// `redAndBlue` and `green` are sums of 2^`sumBits` pixels, each channel still in its own place.
constexpr uint8_t weigh(Weights weights, uint32_t redAndBlue, uint32_t green, int sumBits) {
  const int shift = kFractionBits + sumBits;
  const int32_t sum = weights.red * static_cast<int32_t>(redAndBlue >> 16) +
                      weights.green * static_cast<int32_t>(green >> 8) +
                      weights.blue * static_cast<int32_t>(redAndBlue & 0xFFFF);
  return static_cast<uint8_t>((sum + (weights.offset << shift) + (1 << (shift - 1))) >> shift);
}

WIDEST_VECTORS void lumaRow(const uint32_t* __restrict pixels, uint8_t* __restrict luma, int count) {
  for (int x = 0; x < count; ++x) luma[x] = weigh(kLuma, pixels[x] & kRedAndBlue, pixels[x] & kGreen, 0);
}

WIDEST_VECTORS void chromaRow(const uint32_t* __restrict upper, const uint32_t* __restrict lower,
                              uint8_t* __restrict cb, uint8_t* __restrict cr, int count) {
  for (int x = 0; x < count; ++x) {
    const uint32_t a = upper[2 * x], b = upper[2 * x + 1], c = lower[2 * x], d = lower[2 * x + 1];
    const uint32_t redAndBlue = (a & kRedAndBlue) + (b & kRedAndBlue) + (c & kRedAndBlue) + (d & kRedAndBlue);
    const uint32_t green = (a & kGreen) + (b & kGreen) + (c & kGreen) + (d & kGreen);
    cb[x] = weigh(kBlueDifference, redAndBlue, green, 2);
    cr[x] = weigh(kRedDifference, redAndBlue, green, 2);
  }
}

uint8_t* bytesAt(RgbImage image, int x, int y) {
  return reinterpret_cast<uint8_t*>(image.row(y) + x);
}

/// Rows `top` to `bottom` of the columns from `left` on, all even: chroma comes from squares of four.
void convertRows(RgbImage image, Picture& picture, int top, int bottom, int left, int width) {
  assert(image.size == picture.size() && picture.format() == PixelFormat::Sdr8);
  const auto rowOf = [&](int plane, int y, int x) {
    return picture.plane(plane) + y * picture.stride(plane) + x;
  };
  for (int y = top; y < bottom; y += 2) {
    lumaRow(image.row(y) + left, rowOf(0, y, left), width);
    lumaRow(image.row(y + 1) + left, rowOf(0, y + 1, left), width);
    chromaRow(image.row(y) + left, image.row(y + 1) + left, rowOf(1, y / 2, left / 2),
              rowOf(2, y / 2, left / 2), width / 2);
  }
}

void convertRows(RgbImage image, Picture& picture, int top, int bottom) {
  convertRows(image, picture, top, bottom, 0, image.size.width);
}

Rect evenAndInside(Rect part, Size size) {
  const int left = std::clamp(part.x & ~1, 0, size.width);
  const int top = std::clamp(part.y & ~1, 0, size.height);
  const int right = std::clamp((part.right() + 1) & ~1, left, size.width);
  const int bottom = std::clamp((part.bottom() + 1) & ~1, top, size.height);
  return {left, top, right - left, bottom - top};
}

int strideOf(RgbImage image) {
  return image.size.width * static_cast<int>(sizeof(uint32_t));
}

}  // namespace

void drawOver(RgbImage image, RgbImage sprite, int x, int y) {
  const int left = std::max(x, 0);
  const int top = std::max(y, 0);
  const int width = std::min(x + sprite.size.width, image.size.width) - left;
  const int height = std::min(y + sprite.size.height, image.size.height) - top;
  if (width <= 0 || height <= 0) return;
  uint8_t* under = bytesAt(image, left, top);
  libyuv::ARGBBlend(bytesAt(sprite, left - x, top - y), strideOf(sprite), under, strideOf(image), under,
                    strideOf(image), width, height);
}

void scale(RgbImage from, RgbImage to) {
  libyuv::ARGBScale(bytesAt(from, 0, 0), strideOf(from), from.size.width, from.size.height, bytesAt(to, 0, 0),
                    strideOf(to), to.size.width, to.size.height, libyuv::kFilterBox);
}

int conversionBands() {
  constexpr int kMost = 4;
  return std::clamp(coreCount() / 2, 1, kMost);
}

void convertToBt709(RgbImage image, Picture& picture) {
  convertRows(image, picture, 0, image.size.height);
}

Rect enclosing(const Rect& a, const Rect& b) {
  const int left = std::min(a.x, b.x);
  const int top = std::min(a.y, b.y);
  return {left, top, std::max(a.right(), b.right()) - left, std::max(a.bottom(), b.bottom()) - top};
}

std::vector<Rect> coalesce(std::vector<Rect> parts, Size size, int64_t requestPixels) {
  std::erase_if(parts, [&](Rect& part) {
    part = evenAndInside(part, size);
    return part.pixels() == 0;
  });
  // The X server hands damage out in bands, many rectangles for a few shapes that overlap; past this
  // many the pairs cost more to weigh than what they would save.
  constexpr size_t kMostWeighed = 64;
  if (parts.size() > kMostWeighed) {
    Rect all = parts.front();
    for (const Rect& part : parts) all = enclosing(all, part);
    return {all};
  }
  for (bool joined = true; joined;) {
    joined = false;
    for (size_t i = 0; i < parts.size() && !joined; ++i) {
      for (size_t j = i + 1; j < parts.size(); ++j) {
        const Rect both = enclosing(parts[i], parts[j]);
        if (both.pixels() - parts[i].pixels() - parts[j].pixels() < requestPixels) {
          parts[i] = both;
          parts.erase(parts.begin() + static_cast<ptrdiff_t>(j));
          joined = true;
          break;
        }
      }
    }
  }
  return parts;
}

void convertToBt709(RgbImage image, Picture& picture, std::span<const Rect> parts, BandPool& bands) {
  int64_t pixels = 0;
  for (const Rect& part : parts) pixels += part.pixels();
  // About what one thread converts in the time that it takes to wake the others.
  constexpr int64_t kWorthSharing = 256 * 1024;
  int top = image.size.height;
  int bottom = 0;
  for (const Rect& part : parts) {
    top = std::min(top, part.y);
    bottom = std::max(bottom, part.bottom());
  }
  // A band takes the same rows of every part, so no two threads write where parts overlap.
  const auto convertShare = [&](int index, int count) {
    const int pairs = std::max(bottom - top, 0) / 2;
    const int from = top + 2 * (pairs * index / count);
    const int to = top + 2 * (pairs * (index + 1) / count);
    for (const Rect& part : parts) {
      const int begin = std::max(part.y, from);
      const int end = std::min(part.bottom(), to);
      if (begin < end) convertRows(image, picture, begin, end, part.x, part.width);
    }
  };
  if (pixels < kWorthSharing) {
    convertShare(0, 1);
  } else {
    bands.run(convertShare);
  }
}

void convertToBt709(RgbImage image, Picture& picture, BandPool& bands) {
  const int pairs = image.size.height / 2;
  bands.run([&](int index, int count) {
    convertRows(image, picture, 2 * (pairs * index / count), 2 * (pairs * (index + 1) / count));
  });
}

}  // namespace quorvane::platform
