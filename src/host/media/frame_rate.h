#pragma once

#include <algorithm>

namespace quorvane::host {

/// The frame rate that a stream runs at when the viewer asks for `fps`.
[[nodiscard]] constexpr int streamFps(int fps) {
  return std::clamp(fps, 15, 120);
}

}  // namespace quorvane::host
