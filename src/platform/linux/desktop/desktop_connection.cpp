#include "platform/linux/desktop/desktop_connection.h"

#include <X11/Xlibint.h>

#include "platform/desktop_threads.h"

namespace quorvane::platform {

void prepareDesktopForThreads() {
  // Some builds of the library do this as it loads; ours cannot count on it. Without it the tables
  // that all connections share, Xlib's and its extensions', are left unguarded.
  XInitThreads();
}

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
