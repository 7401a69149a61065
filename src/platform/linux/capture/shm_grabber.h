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
  /// Reads only `parts` of that area again, into the picture that `grab` gave, and leaves the rest as
  /// it was. False when this server cannot: read it whole.
  [[nodiscard]] bool grab(int x, int y, std::span<const Rect> parts);

  /// What the last reads gave.
  [[nodiscard]] RgbImage picture() const;

 private:
  Display* display_;
  Size size_;
  XShmSegmentInfo segment_{};
  XImage image_{};
  Pixmap pixmap_ = None;  ///< Over the segment, where the server supports it.
  GC copier_ = nullptr;
};

}  // namespace quorvane::platform
