#include "platform/linux/capture/cursor_overlay.h"

#include <X11/extensions/Xfixes.h>

#include "base/handle.h"

namespace quorvane::platform {

bool CursorOverlay::update(const DisplayInfo& area) {
  const bool wasVisible = overlaps(area);
  bool changed = std::exchange(shapeIsStale_, false);
  if (changed) fetchShape();

  Window window = None;
  int x = 0, y = 0, unused = 0;
  unsigned buttons = 0;
  if (XQueryPointer(display_, DefaultRootWindow(display_), &window, &window, &x, &y, &unused, &unused,
                    &buttons)) {
    changed = changed || left_ != x - hotX_ || top_ != y - hotY_;
    left_ = x - hotX_;
    top_ = y - hotY_;
  }
  return changed && (wasVisible || overlaps(area));
}

void CursorOverlay::draw(RgbImage image, const DisplayInfo& area) {
  drawOver(image, {pixels_, size_}, left_ - area.x, top_ - area.y);
}

void CursorOverlay::fetchShape() {
  const Handle<XFixesCursorImage, XFree> shape(XFixesGetCursorImage(display_));
  // The server withholds a cursor whose program has ended, as is usual for the desktop's own.
  if (!shape) return usePlainArrow();
  size_ = {shape->width, shape->height};
  hotX_ = shape->xhot;
  hotY_ = shape->yhot;
  // Xlib holds each 32-bit pixel in a long.
  pixels_.assign(shape->pixels, shape->pixels + size_.width * size_.height);
}

void CursorOverlay::usePlainArrow() {
  constexpr uint32_t kOutline = 0xFF000000;
  constexpr uint32_t kFill = 0xFFFFFFFF;
  size_ = {13, 18};
  hotX_ = hotY_ = 0;
  const auto inside = [&](int x, int y) { return x >= 0 && x <= y && y + x * 5 / 12 < size_.height; };
  pixels_.clear();
  for (int y = 0; y < size_.height; ++y) {
    for (int x = 0; x < size_.width; ++x) {
      const bool interior = inside(x - 1, y) && inside(x + 1, y) && inside(x, y + 1);
      pixels_.push_back(!inside(x, y) ? 0 : interior ? kFill : kOutline);
    }
  }
}

bool CursorOverlay::overlaps(const DisplayInfo& area) const {
  return area.overlaps(left_, top_, size_);
}

}  // namespace quorvane::platform
