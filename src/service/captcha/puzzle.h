#pragma once

#include "base/bytes.h"

namespace quorvane::service {

/// A picture with a gap, and the piece that fills it. The piece's picture is as high as the background, so
/// it only has to move sideways.
struct Puzzle {
  Bytes backgroundPng;
  Bytes piecePng;
  int solution = 0;  ///< The left edge of the piece's picture when it fits, in pixels.

  [[nodiscard]] static Puzzle random();
};

}  // namespace quorvane::service
