#pragma once

#include <span>
#include <vector>

#include "base/band_pool.h"
#include "platform/picture.h"

namespace quorvane::platform {

/// A view of 0xAARRGGBB pixels in rows without padding.
struct RgbImage {
  std::span<uint32_t> pixels;
  Size size;

  [[nodiscard]] uint32_t* row(int y) const { return pixels.data() + static_cast<ptrdiff_t>(y) * size.width; }
};

/// A part of a picture, in its pixels.
struct Rect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;

  [[nodiscard]] int64_t pixels() const { return int64_t{width} * height; }
  [[nodiscard]] int right() const { return x + width; }
  [[nodiscard]] int bottom() const { return y + height; }
  friend constexpr bool operator==(const Rect&, const Rect&) = default;
};

/// The smallest rectangle that holds both.
[[nodiscard]] Rect enclosing(const Rect& a, const Rect& b);
/// Clips each part to a picture of `size`, widens it to even corners, as chroma comes from squares of
/// four pixels, and joins parts where one request for the union costs less than two for the parts.
/// `requestPixels` is what one more request to read the screen costs, in pixels read.
[[nodiscard]] std::vector<Rect> coalesce(std::vector<Rect> parts, Size size, int64_t requestPixels);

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
/// Only `parts`, which have even corners and may overlap, into a picture that holds the rest already. Small
/// parts are converted on the calling thread: waking the bands would cost more.
void convertToBt709(RgbImage image, Picture& picture, std::span<const Rect> parts, BandPool& bands);

}  // namespace quorvane::platform
