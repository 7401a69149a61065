#include "support/desktop/desktop.h"

#include <algorithm>
#include <array>
#include <csignal>
#include <filesystem>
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
  if (!ready) throw std::runtime_error("the X server did not start: " + server.output());
  return ":" + number;
}

Command serverCommand(int width, int height, Desktop::Outputs outputs, const std::filesystem::path& folder) {
  const std::string size = concat(width, "x", height);
  Command command{.arguments = {"Xvfb", "-screen", "0", size + "x24"}};
  if (outputs == Desktop::Outputs::WithSpares) {
    writeFile(folder / "xorg.conf", concat(R"(
Section "ServerFlags"
  Option "AutoAddDevices" "false"
  Option "AutoAddGPU" "false"
EndSection
Section "Device"
  Identifier "card"
  Driver "dummy"
  VideoRam 256000
EndSection
Section "Monitor"
  Identifier "monitor"
  HorizSync 5-1000
  VertRefresh 5-200
  Modeline "only" 200 )",
                                           width, " 4000 4010 4020 ", height, R"( 2200 2210 2220
EndSection
Section "Screen"
  Identifier "screen"
  Device "card"
  Monitor "monitor"
  DefaultDepth 24
  SubSection "Display"
    Modes "only"
  EndSubSection
EndSection
)"));
    // The Xorg on the PATH is a wrapper that admits only users at the console.
    command.arguments = {"/usr/lib/xorg/Xorg", "-config",      folder / "xorg.conf", "-configdir", folder,
                         "-logfile",           folder / "log", "-novtswitch",        "-sharevts"};
  }
  command.arguments.insert(command.arguments.end(), {"-displayfd", "1", "-noreset", "-nolisten", "tcp"});
  return command;
}

}  // namespace

struct Desktop::Connection {
  Handle<Display, XCloseDisplay> display;
};

ChildRun rerunOnGlDesktop(const std::string& filter, std::map<std::string, std::string> environment,
                          int width, int height) {
  const Desktop desktop(width, height);
  environment.insert(
      {{"DISPLAY", desktop.name()}, {"QT_QPA_PLATFORM", "xcb"}, {"LIBGL_ALWAYS_SOFTWARE", "1"}});
  ChildProcess child(
      {.arguments = {std::filesystem::read_symlink("/proc/self/exe").string(), "--gtest_filter=" + filter},
       .environment = std::move(environment)});
  const std::optional<int> status = child.wait(120s);
  return {status, child.output()};
}

const Desktop& programDesktop() {
  // Closed only as the program exits, after its tests, so that its folders go with it.
  static const std::unique_ptr<const Desktop> desktop = std::make_unique<const Desktop>(1280, 720);
  return *desktop;
}

Desktop::Desktop(int width, int height, Outputs outputs)
    : whole_{0, 0, width, height},
      server_(serverCommand(width, height, outputs, files_.path())),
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

void Desktop::showRedSquareCursor(int side) {
  Display* display = connection_->display.get();
  const Window root = DefaultRootWindow(display);
  const std::string bits(side * side, '\xff');
  const Pixmap square = XCreateBitmapFromData(display, root, bits.data(), side, side);
  XColor red{.red = 0xFFFF};
  XDefineCursor(display, root, XCreatePixmapCursor(display, square, square, &red, &red, side / 2, side / 2));
  XSync(display, False);
}

bool Desktop::anyKeyDown() const {
  std::array<char, 32> keys{};
  XQueryKeymap(connection_->display.get(), keys.data());
  return std::ranges::any_of(keys, [](char bits) { return bits != 0; });
}

std::string Desktop::clipboardText() const {
  ChildProcess paste({.arguments = {"xclip", "-out", "-selection", "clipboard", "-display", name_}});
  return paste.wait() == 0 ? paste.output() : "";
}

}  // namespace quorvane::test
