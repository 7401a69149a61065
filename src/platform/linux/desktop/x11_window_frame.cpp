#include <string_view>

#include "platform/linux/desktop/desktop_connection.h"
#include "platform/window_frame.h"

namespace quorvane::platform {

bool setWindowFrameDark(uint64_t window, bool dark) {
  const DesktopConnection display = connectToDesktop();
  if (!display || window == 0) return false;
  // The window managers and decorators of the GTK desktops read this hint on every change.
  const std::string_view variant = dark ? "dark" : "light";
  XChangeProperty(display.get(), static_cast<Window>(window), atomNamed(display.get(), "_GTK_THEME_VARIANT"),
                  atomNamed(display.get(), "UTF8_STRING"), 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(variant.data()), static_cast<int>(variant.size()));
  XSync(display.get(), False);
  return true;
}

}  // namespace quorvane::platform
