#pragma once

#include <X11/Xlib.h>

#include "base/handle.h"

namespace quorvane::platform {

using DesktopConnection = Handle<Display, XCloseDisplay>;

/// Connects to the X server that DISPLAY names; null when there is none. A request that the server
/// rejects, say for a window that has just closed, fails quietly instead of ending the process.
[[nodiscard]] DesktopConnection connectToDesktop();

[[nodiscard]] inline Atom atomNamed(Display* display, const char* name) {
  return XInternAtom(display, name, False);
}

}  // namespace quorvane::platform
