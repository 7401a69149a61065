#include "platform/linux/capture/damage_watch.h"

#include "base/handle.h"

namespace quorvane::platform {

DamageWatch::DamageWatch(Display* display) : display_(display) {
  int unused = 0;
  if (!XDamageQueryExtension(display, &eventBase_, &unused))
    throw ScreenError("the X server does not report damage");
  damage_ = XDamageCreate(display, DefaultRootWindow(display), XDamageReportNonEmpty);
  taken_ = XFixesCreateRegion(display, nullptr, 0);
}

bool DamageWatch::take(const DisplayInfo& area, std::vector<Rect>& parts) {
  if (!std::exchange(pending_, false)) return false;
  XDamageSubtract(display_, damage_, None, taken_);
  int count = 0;
  const Handle<XRectangle, XFree> drawn(XFixesFetchRegion(display_, taken_, &count));
  bool any = false;
  for (const XRectangle& part : std::span(drawn.get(), drawn ? static_cast<size_t>(count) : 0)) {
    if (!area.overlaps(part.x, part.y, {part.width, part.height})) continue;
    parts.push_back({part.x - area.x, part.y - area.y, part.width, part.height});
    any = true;
  }
  return any;
}

}  // namespace quorvane::platform
