#include "platform/window_frame.h"

#include <gtest/gtest.h>

#include <string>

#include "support/desktop/desktop.h"

// After the test framework, whose names the X11 macros would otherwise replace.
#include <X11/Xlib.h>

namespace quorvane::platform {
namespace {

/// The variant that a window manager would read from the window, or nothing.
std::string variantOf(Display* display, Window window) {
  Atom type = None;
  int format = 0;
  unsigned long count = 0, left = 0;
  unsigned char* data = nullptr;
  XGetWindowProperty(display, window, XInternAtom(display, "_GTK_THEME_VARIANT", False), 0, 64, False,
                     AnyPropertyType, &type, &format, &count, &left, &data);
  std::string text = data != nullptr && format == 8 ? std::string(reinterpret_cast<char*>(data), count) : "";
  if (data != nullptr) XFree(data);
  if (type != XInternAtom(display, "UTF8_STRING", False)) return type == None ? "" : "(not UTF-8)";
  return text;
}

TEST(WindowFrame, TheWindowTellsTheDesktopWhichVariantItsFrameWants) {
  const test::Desktop desktop;
  Display* display = XOpenDisplay(desktop.name().c_str());
  ASSERT_NE(display, nullptr);
  const Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 200, 100, 0, 0, 0);
  XMapWindow(display, window);
  XSync(display, False);
  EXPECT_EQ(variantOf(display, window), "");

  for (const bool dark : {true, false, true}) {
    EXPECT_TRUE(setWindowFrameDark(window, dark));
    EXPECT_EQ(variantOf(display, window), dark ? "dark" : "light");
  }
  EXPECT_FALSE(setWindowFrameDark(0, true)) << "no window";
  XDestroyWindow(display, window);
  XCloseDisplay(display);
}

}  // namespace
}  // namespace quorvane::platform
