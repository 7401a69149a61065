#pragma once

#include <array>
#include <memory>
#include <mutex>
#include <vector>

#include "base/band_pool.h"
#include "platform/video_decompression.h"

namespace quorvane::engine {

/// Turns 10-bit BT.2100 PQ pictures into 8-bit BGRA in BT.709 primaries with the sRGB curve: 203 nits
/// become white, highlights above three quarters of it roll off, and an ordered dither hides the steps.
/// The curves are polynomials and factors made once; rows are shared out in bands among threads made once
/// with it. Any thread; one conversion runs at a time.
class Hdr10ToneMapper {
 public:
  Hdr10ToneMapper();

  /// Null when the source is not 10-bit 4:2:0, has no area, or no output picture can be had.
  [[nodiscard]] platform::ImageRef toneMap10BitToBgra(const platform::DecodedImage& source);
  /// Converts any other decoded picture with BT.709 and no tone curve; null when that fails.
  [[nodiscard]] platform::ImageRef fallbackToBgra(const platform::DecodedImage& source);

 private:
  struct Rows;

  [[nodiscard]] platform::ImageRef acquireOutputLocked(platform::Size size, uint8_t*& pixels);
  void mapRows(const Rows& rows, int first, int end) const;

  std::mutex mutex_;
  std::unique_ptr<platform::BgraPool> pool_;
  /// PQ signal to linear light, 1 = 203 nits: a polynomial on each eighth of the signal, by power.
  std::array<std::array<float, 8>, 6> pqPolynomials_{};
  std::array<float, 16> octaveScales_{};  ///< The sRGB power's factor for each octave of linear light.
  BandPool bands_;                        ///< Last, so that its threads stop before the tables go.
};

}  // namespace quorvane::engine
