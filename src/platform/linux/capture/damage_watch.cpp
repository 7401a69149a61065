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

bool DamageWatch::take(const DisplayInfo& area) {
  if (!std::exchange(pending_, false)) return false;
  XDamageSubtract(display_, damage_, None, taken_);
  int count = 0;
  const Handle<XRectangle, XFree> parts(XFixesFetchRegion(display_, taken_, &count));
  return parts && std::any_of(parts.get(), parts.get() + count, [&](const XRectangle& part) {
           return area.overlaps(part.x, part.y, {part.width, part.height});
         });
}

}  // namespace quorvane::platform
