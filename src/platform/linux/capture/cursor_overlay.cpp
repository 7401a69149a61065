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
  size_ = shape ? Size{shape->width, shape->height} : Size{};
  if (!shape) return;
  hotX_ = shape->xhot;
  hotY_ = shape->yhot;
  // Xlib holds each 32-bit pixel in a long.
  pixels_.assign(shape->pixels, shape->pixels + size_.width * size_.height);
}

bool CursorOverlay::overlaps(const DisplayInfo& area) const {
  return area.overlaps(left_, top_, size_);
}

}  // namespace quorvane::platform
