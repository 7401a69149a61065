#pragma once

#include <random>

#include "support/desktop/desktop.h"

namespace quorvane::test {

/// Scatters coloured tiles, so that each picture has more in it than a tight bit rate can carry.
class MovingPicture {
 public:
  MovingPicture(Desktop& desktop, int width, int height)
      : desktop_(desktop), width_(width), height_(height) {}

  void advance(int tiles) {
    for (int i = 0; i < tiles; ++i) {
      desktop_.paint({below(width_), below(height_), 5 + below(120), 5 + below(120)}, below(0x1000000));
    }
  }

 private:
  int below(int limit) { return static_cast<int>(random_() % limit); }

  Desktop& desktop_;
  int width_;
  int height_;
  std::minstd_rand random_;
};

}  // namespace quorvane::test
