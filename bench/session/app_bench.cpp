// The desktop app on a desktop of its own: how long it takes to show its window, and what it costs
// while it waits for the user.

#include <cstdio>
#include <stdexcept>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include "base/handle.h"
#include "comparison.h"
#include "figures.h"
#include "process_usage.h"
#include "support/child_process.h"
#include "support/desktop/desktop.h"
#include "support/service/running_service.h"

namespace quorvane::bench {
namespace {

constexpr auto kSettle = 5s;
constexpr auto kMeasured = 10s;

void destroyImage(XImage* image) {
  XDestroyImage(image);
}

/// Whether a point on the desktop shows something other than its black background.
bool isPainted(Display* display, int x, int y) {
  const Handle<XImage, destroyImage> point(
      XGetImage(display, DefaultRootWindow(display), x, y, 1, 1, AllPlanes, ZPixmap));
  return point && (XGetPixel(point.get(), 0, 0) & 0xFFFFFF) != 0;
}

/// Whether a window larger than a splash of a few pixels shows on the desktop, with its first picture.
bool showsAWindow(Display* display) {
  Window root = 0;
  Window parent = 0;
  Window* children = nullptr;
  unsigned count = 0;
  if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count) == 0) return false;
  const Handle<Window, XFree> held(children);
  constexpr int kLeast = 200;
  for (unsigned i = 0; i < count; ++i) {
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(display, children[i], &attributes) != 0 && attributes.map_state == IsViewable &&
        attributes.width >= kLeast && attributes.height >= kLeast &&
        isPainted(display, attributes.x + attributes.width / 2, attributes.y + attributes.height / 2)) {
      return true;
    }
  }
  return false;
}

/// A window that the app closes between the listing and the look at it is simply passed over; Xlib's
/// own handler would end the benchmark.
int passOverVanishedWindows(Display* /*display*/, XErrorEvent* error) {
  if (error->error_code == BadWindow || error->error_code == BadMatch) return 0;
  std::fprintf(stderr, "X error %d (request %d)\n", error->error_code, error->request_code);
  return 0;
}

int run() {
  XSetErrorHandler(passOverVanishedWindows);
  const test::Desktop desktop(1280, 800);
  const test::RunningService service;
  const test::TempFolder home;
  const Handle<Display, XCloseDisplay> display(XOpenDisplay(desktop.name().c_str()));
  require(display != nullptr, "cannot reach the desktop");

  const Instant started = monotonicNow();
  test::ChildProcess app({.arguments = {test::builtProgram("Quorvane")},
                          .environment = {{"HOME", home.path()},
                                          {"XDG_CONFIG_HOME", home.path() / "config"},
                                          {"XDG_DATA_HOME", home.path() / "data"},
                                          {"XDG_CACHE_HOME", home.path() / "cache"},
                                          {"XDG_RUNTIME_DIR", home.path()},
                                          {"QUORVANE_SERVICE_URL", service.url()},
                                          {"QT_QPA_PLATFORM", "xcb"},
                                          {"LIBGL_ALWAYS_SOFTWARE", "1"}}});
  const bool shown = test::eventually([&] { return showsAWindow(display.get()); });
  const Instant appeared = monotonicNow();
  if (!shown) std::fputs(app.output().c_str(), stderr);
  require(shown, "the app never showed its window");

  std::this_thread::sleep_for(kSettle);
  const double before = cpuSeconds(app.pid());
  std::this_thread::sleep_for(kMeasured);
  const double idle =
      100 * (cpuSeconds(app.pid()) - before) / std::chrono::duration<double>(kMeasured).count();
  printFigure("app_startup_ms", toMilliseconds(appeared - started));
  printFigure("app_idle_cpu_percent", idle);
  return 0;
}

}  // namespace
}  // namespace quorvane::bench

int main() {
  return quorvane::bench::run();
}
