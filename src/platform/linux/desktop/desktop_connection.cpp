#include "platform/linux/desktop/desktop_connection.h"

#include <X11/Xlibint.h>

namespace quorvane::platform {

DesktopConnection connectToDesktop() {
  DesktopConnection display(XOpenDisplay(nullptr));
  if (!display) return nullptr;
  // Unlike XSetErrorHandler, this leaves the process's other connections alone.
  for (int code = BadRequest; code <= LastExtensionError; ++code) {
    XESetWireToError(display.get(), code, [](Display*, XErrorEvent*, xError*) { return False; });
  }
  return display;
}

}  // namespace quorvane::platform
