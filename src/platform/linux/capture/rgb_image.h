#pragma once

#include <span>

#include "base/band_pool.h"
#include "platform/picture.h"

namespace quorvane::platform {

/// A view of 0xAARRGGBB pixels in rows without padding.
struct RgbImage {
  std::span<uint32_t> pixels;
  Size size;

  [[nodiscard]] uint32_t* row(int y) const { return pixels.data() + static_cast<ptrdiff_t>(y) * size.width; }
};

/// Lays `sprite`, whose alpha is premultiplied, over `image` with its corner at (x, y), inside or not.
void drawOver(RgbImage image, RgbImage sprite, int x, int y);

void scale(RgbImage from, RgbImage to);

/// Converts to an SDR picture of the same size. libyuv has this direction only for BT.601.
void convertToBt709(RgbImage image, Picture& picture);
/// How many bands a capture converts in. Converting is bound by memory more than by arithmetic, so a
/// few cores do all there is to gain, and leave the others to the encoder, busy with the frame before.
[[nodiscard]] int conversionBands();
/// The same, in bands of rows on `bands`.
void convertToBt709(RgbImage image, Picture& picture, BandPool& bands);

}  // namespace quorvane::platform
