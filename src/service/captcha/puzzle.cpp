/*
 * Draws a sliding puzzle from nothing: hills are painted at random, a jigsaw shape is lifted out
 * of them at a secret place, and both pictures are encoded as PNG. Shapes are described by signed
 * distances, which become per-pixel coverage and so give smooth edges. The cut changes the
 * background as well as making the piece, so it has to come before the background is encoded.
 */
#include "service/captcha/puzzle.h"

#include <png.h>

#include <cmath>
#include <numbers>
#include <random>
#include <stdexcept>

#include "service/common/secrets.h"

namespace quorvane::service {
namespace {

constexpr int kWidth = 310;
constexpr int kHeight = 155;
constexpr int kPieceSize = 47;
constexpr float kGapBrightness = 0.4F;
constexpr float kRimWidth = 1.5F;

using Pixel = std::array<uint8_t, 4>;  // Red, green, blue, alpha.
using Colour = std::array<float, 3>;

struct Picture {
  // `width` is declared before `pixels`, so it is already set when the size is computed from it.
  // The pixels start as zeros, which is fully transparent; outside its shape a cut piece stays
  // that way.
  explicit Picture(int pictureWidth) : width(pictureWidth), pixels(static_cast<size_t>(width * kHeight)) {}

  Pixel& at(int x, int y) { return pixels[static_cast<size_t>(y * width + x)]; }

  int width;
  std::vector<Pixel> pixels;
};

// A share of 0 keeps the pixel and 1 replaces its colour. The alpha is left alone, because a
// Colour has only three channels.
void blend(Pixel& pixel, const Colour& colour, float share) {
  for (size_t i = 0; i < colour.size(); ++i) {
    pixel[i] = static_cast<uint8_t>(std::lerp(static_cast<float>(pixel[i]), colour[i], share));
  }
}

/// How much of a pixel a shape covers, from the signed distance to its outline (negative inside).
float coverage(float distance) {
  // The edge is one pixel wide: a distance of 0 gives 0.5, -0.5 or less gives 1, and 0.5 or more
  // gives 0.
  return std::clamp(0.5F - distance, 0.F, 1.F);
}

/// A square with a knob above, a knob to the right and a notch to the left.
float distanceToPiece(float x, float y) {
  const auto disc = [=](float centreX, float centreY) { return std::hypot(x - centreX, y - centreY) - 6; };
  // The square spans 1.5 to 35.5 across and 10.5 to 44.5 down. With the knobs the shape runs from
  // 1 to 45, within kPieceSize.
  const float square = std::max(std::abs(x - 18.5F), std::abs(y - 27.5F)) - 17;
  // Taking the smaller distance joins shapes; taking the larger one with a negated distance cuts
  // the notch out.
  return std::max(std::min({square, disc(18.5F, 7), disc(39, 27.5F)}), -disc(4, 27.5F));
}

/// Rolling hills under a sky, all in light colours so that the gap stands out.
Picture paintLandscape() {
  // Only the scenery comes from this generator. The place of the gap is drawn separately, through
  // secretBetween.
  std::mt19937 generator(randomNumber());
  const auto between = [&](float low, float high) {
    return std::uniform_real_distribution(low, high)(generator);
  };

  Picture picture(kWidth);
  const Colour horizon{between(230, 255), between(190, 240), between(170, 230)};
  const Pixel zenith{130, static_cast<uint8_t>(between(150, 210)), 245, 255};
  std::ranges::fill(picture.pixels, zenith);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x)
      blend(picture.at(x, y), horizon, std::min(1.F, static_cast<float>(y) / 80));
  }

  // From the farthest ridge to the nearest: each hill fills everything below its ridge, so a later
  // one must paint over the earlier ones.
  for (const float level : {55.F, 80.F, 105.F, 130.F}) {
    const Colour colour{between(120, 190), between(150, 220), between(120, 200)};
    const float phase = between(0, 2 * std::numbers::pi_v<float>);
    const float frequency = between(0.015F, 0.04F);
    for (int x = 0; x < kWidth; ++x) {
      const float angle = frequency * static_cast<float>(x) + phase;
      // The two waves move the ridge by at most 18 pixels, so the first one stays between 37 and
      // 73.
      const float ridge = level + 13 * std::sin(angle) + 5 * std::sin(2.7F * angle);
      for (int y = 0; y < kHeight; ++y)
        blend(picture.at(x, y), colour, coverage(ridge - static_cast<float>(y)));
    }
  }
  return picture;
}

/// Lifts the piece out of `background`, and leaves a shadow in its place.
Picture cutPiece(Picture& background, int left, int top) {
  Picture piece(kPieceSize);
  for (int y = 0; y < kPieceSize; ++y) {
    for (int x = 0; x < kPieceSize; ++x) {
      const float distance = distanceToPiece(static_cast<float>(x), static_cast<float>(y));
      const float inside = coverage(distance);
      if (inside == 0) continue;
      Pixel& source = background.at(left + x, top + y);
      // The piece keeps the row it had in the background, and the copy must be taken before the
      // source is darkened below.
      Pixel& lifted = piece.at(x, top + y) = source;
      // White fades out inwards: at a distance of -0.5 the rim is fully white, and from -2 on none
      // of it is left.
      blend(lifted, {255, 255, 255}, 1 - coverage(distance + kRimWidth));
      lifted[3] = static_cast<uint8_t>(255 * inside);
      // Well inside the gap the share is 0.6, so a channel of 200 drops to about 80.
      blend(source, {0, 0, 0}, inside * (1 - kGapBrightness));
    }
  }
  return piece;
}

Bytes encodePng(const Picture& picture) {
  png_image image{.version = PNG_IMAGE_VERSION,
                  .width = static_cast<png_uint_32>(picture.width),
                  .height = kHeight,
                  .format = PNG_FORMAT_RGBA};
  // An upper bound for the encoded size. The write replaces it with the real size, to which the
  // buffer is then cut.
  png_alloc_size_t size = PNG_IMAGE_PNG_SIZE_MAX(image);
  Bytes png(size);
  if (png_image_write_to_memory(&image, png.data(), &size, 0, picture.pixels.data(), 0, nullptr) == 0) {
    throw std::runtime_error(image.message);
  }
  png.resize(size);
  return png;
}

int secretBetween(int low, int high) {
  // Both ends are included: for 8 and 100 the remainder runs from 0 to 92.
  return low + static_cast<int>(randomNumber() % static_cast<uint32_t>(high - low + 1));
}

}  // namespace

Puzzle Puzzle::random() {
  constexpr int kMargin = 8;
  Picture background = paintLandscape();
  // Between 55 and 255, so the gap never overlaps a piece that lies at the left edge, and it keeps
  // the margin on the right.
  const int left = secretBetween(kPieceSize + kMargin, kWidth - kPieceSize - kMargin);
  const Picture piece = cutPiece(background, left, secretBetween(kMargin, kHeight - kPieceSize - kMargin));
  return {.backgroundPng = encodePng(background), .piecePng = encodePng(piece), .solution = left};
}

}  // namespace quorvane::service
