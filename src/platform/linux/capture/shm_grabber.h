#pragma once

#include <optional>

#include <X11/Xlib.h>
#include <X11/extensions/XShm.h>

#include "platform/linux/capture/rgb_image.h"

namespace quorvane::platform {

/// Reads areas of one size from the desktop, through memory that it shares with the X server.
class ShmGrabber {
 public:
  /// Throws `ScreenError`.
  ShmGrabber(Display* display, Size size);
  ShmGrabber(const ShmGrabber&) = delete;
  ShmGrabber& operator=(const ShmGrabber&) = delete;
  ~ShmGrabber();

  /// The area whose corner is at (x, y), valid until the next call. Nothing when it is off the desktop.
  [[nodiscard]] std::optional<RgbImage> grab(int x, int y);

 private:
  Display* display_;
  Size size_;
  XShmSegmentInfo segment_{};
  XImage image_{};
};

}  // namespace quorvane::platform
