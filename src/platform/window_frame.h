#pragma once

#include <cstdint>

namespace quorvane::platform {

/// Asks the desktop to draw the frame of a top-level window (its title bar and borders) in the
/// dark or the light variant of the desktop's theme, so that the frame matches the app inside it.
/// `window` is the window's X11 id. Any thread; false when there is no desktop to ask.
bool setWindowFrameDark(uint64_t window, bool dark);

}  // namespace quorvane::platform
