#pragma once

#include <vector>

#include <X11/Xlib.h>

#include "platform/linux/capture/rgb_image.h"
#include "platform/screen_source.h"

namespace quorvane::platform {

/// The cursor, which the X server leaves out of its pictures and of its reports of damage.
class CursorOverlay {
 public:
  explicit CursorOverlay(Display* display) : display_(display) {}

  void noteNewShape() { shapeIsStale_ = true; }
  /// Asks where the cursor is. True when that, or a new shape, changes the picture of `area`.
  [[nodiscard]] bool update(const DisplayInfo& area);
  /// `image` is a picture of `area`.
  void draw(RgbImage image, const DisplayInfo& area);
  /// Where `draw` puts the shape, in the pixels of `area`, inside it or not.
  [[nodiscard]] Rect placeOn(const DisplayInfo& area) const {
    return {left_ - area.x, top_ - area.y, size_.width, size_.height};
  }

 private:
  void fetchShape();
  void usePlainArrow();
  [[nodiscard]] bool overlaps(const DisplayInfo& area) const;

  Display* display_;
  bool shapeIsStale_ = true;
  std::vector<uint32_t> pixels_;
  Size size_;
  int hotX_ = 0;
  int hotY_ = 0;
  int left_ = 0;  ///< The shape's corner on the desktop.
  int top_ = 0;
};

}  // namespace quorvane::platform
