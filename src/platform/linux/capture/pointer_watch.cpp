#include "platform/linux/capture/pointer_watch.h"

#include <array>

#include <X11/extensions/XInput2.h>

namespace quorvane::platform {

PointerWatch::PointerWatch(Display* display) {
  int opcode = 0, unused = 0;
  if (!XQueryExtension(display, "XInputExtension", &opcode, &unused, &unused)) return;
  // Since 2.1 raw events come during grabs too, as when a button is held down over a window.
  int major = 2, minor = 2;
  if (XIQueryVersion(display, &major, &minor) != Success || (major == 2 && minor < 1)) return;
  std::array<unsigned char, XIMaskLen(XI_LASTEVENT)> mask{};
  XISetMask(mask.data(), XI_RawMotion);
  XISetMask(mask.data(), XI_Motion);
  XIEventMask selected{XIAllMasterDevices, static_cast<int>(mask.size()), mask.data()};
  if (XISelectEvents(display, DefaultRootWindow(display), &selected, 1) == Success) opcode_ = opcode;
}

bool PointerWatch::isMotion(const XEvent& event) const {
  return sendsEvents() && event.type == GenericEvent && event.xcookie.extension == opcode_ &&
         (event.xcookie.evtype == XI_RawMotion || event.xcookie.evtype == XI_Motion);
}

}  // namespace quorvane::platform
