/*
 * Shows a desktop-sized window from a thread of its own and flips its colour at each key press.
 * The constructor returns once the window is up; destroying the object asks the thread to stop and
 * joins it.
 */
#include "echo_window.h"

#include <poll.h>

#include <stdexcept>

#include <X11/Xlib.h>

#include "base/handle.h"
#include "support/eventually.h"

namespace quorvane::bench {

// thread_ is the last member, so the others exist before run starts and outlive it.
EchoWindow::EchoWindow(const std::string& display)
    : display_(display), thread_([this](const std::stop_token& stop) { run(stop); }) {
  if (!test::eventually([&] { return ready_.load(); }))
    throw std::runtime_error("the echo window never showed");
}

EchoWindow::~EchoWindow() = default;

uint32_t EchoWindow::colourAfter(int presses) {
  return presses % 2 == 0 ? 0x2040E0 : 0xE0C020;
}

void EchoWindow::run(const std::stop_token& stop) {
  constexpr int kPollMs = 20;
  const Handle<Display, XCloseDisplay> connection(XOpenDisplay(display_.c_str()));
  Display* display = connection.get();
  // ready_ stays false here, so the constructor's wait runs out and throws.
  if (display == nullptr) return;
  const int width = DisplayWidth(display, 0);
  const int height = DisplayHeight(display, 0);
  const Window window =
      XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, width, height, 0, 0, colourAfter(0));
  XSelectInput(display, window, KeyPressMask);
  XMapRaised(display, window);
  // The server refuses the focus to a window that is not viewable, so mapping comes first.
  XSetInputFocus(display, window, RevertToPointerRoot, CurrentTime);
  GC pen = XCreateGC(display, window, 0, nullptr);
  XSync(display, False);
  ready_ = true;

  while (!stop.stop_requested()) {
    // Events already in Xlib's queue do not show on the socket, so the queue is checked before
    // polling. XNextEvent alone could block past a stop request; the poll ends after 20 ms.
    if (XPending(display) == 0) {
      pollfd connectionReady{.fd = ConnectionNumber(display), .events = POLLIN};
      poll(&connectionReady, 1, kPollMs);
      continue;
    }
    XEvent event;
    XNextEvent(display, &event);
    // MappingNotify arrives without being selected. A held key that repeats sends further KeyPress
    // events, and each one flips the colour.
    if (event.type != KeyPress) continue;
    XSetForeground(display, pen, colourAfter(++presses_));
    XFillRectangle(display, window, pen, 0, 0, width, height);
    XFlush(display);
  }
  XFreeGC(display, pen);
}

}  // namespace quorvane::bench
