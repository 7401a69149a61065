#pragma once

#include <thread>

#include "support/agent/moving_picture.h"

namespace quorvane::bench {

/// Paints a moving picture on a desktop for as long as it lives, about as fast as a video plays.
class Painter {
 public:
  Painter(test::Desktop& desktop, int width, int height)
      : thread_([&desktop, width, height](const std::stop_token& stop) {
          test::MovingPicture picture(desktop, width, height);
          for (; !stop.stop_requested(); std::this_thread::sleep_for(4ms)) picture.advance(4);
        }) {}

 private:
  std::jthread thread_;
};

}  // namespace quorvane::bench
