#include "support/desktop/desktop.h"

#include <csignal>
#include <regex>

#include <X11/Xlib.h>

#include "base/handle.h"
#include "base/text.h"

namespace quorvane::test {
namespace {

/// The server picks a free display and prints its number once it takes connections.
std::string awaitDisplayName(const ChildProcess& server) {
  std::string number;
  const bool ready = eventually([&] {
    const std::string output = server.output();
    std::smatch line;
    if (!std::regex_search(output, line, std::regex("(^|\n)([0-9]+)\n"))) return false;
    number = line[2];
    return true;
  });
  if (!ready) throw std::runtime_error("Xvfb did not start: " + server.output());
  return ":" + number;
}

}  // namespace

struct Desktop::Connection {
  Handle<Display, XCloseDisplay> display;
};

Desktop::Desktop(int width, int height)
    : whole_{0, 0, width, height},
      server_({.arguments = {"Xvfb", "-displayfd", "1", "-noreset", "-nolisten", "tcp", "-screen", "0",
                             concat(width, "x", height, "x24")}}),
      name_(awaitDisplayName(server_)),
      connection_(std::make_unique<Connection>()) {
  connection_->display.reset(XOpenDisplay(name_.c_str()));
  if (!connection_->display) throw std::runtime_error("cannot connect to " + name_);
  setenv("DISPLAY", name_.c_str(), 1);
}

Desktop::~Desktop() {
  unsetenv("DISPLAY");
  connection_.reset();
  // Asked nicely, the server removes its socket.
  server_.signal(SIGTERM);
  server_.wait(5s);
}

void Desktop::paint(Area area, uint32_t colour) {
  Display* display = connection_->display.get();
  GC pen = DefaultGC(display, DefaultScreen(display));
  XSetForeground(display, pen, colour);
  XFillRectangle(display, DefaultRootWindow(display), pen, area.x, area.y, area.width, area.height);
  XSync(display, False);
}

std::string Desktop::clipboardText() const {
  ChildProcess paste({.arguments = {"xclip", "-out", "-selection", "clipboard", "-display", name_}});
  return paste.wait() == 0 ? paste.output() : "";
}

}  // namespace quorvane::test
