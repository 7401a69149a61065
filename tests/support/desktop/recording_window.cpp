#include "support/desktop/recording_window.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include "base/handle.h"
#include "base/text.h"

namespace quorvane::test {
namespace {

constexpr KeySym kUnicodeSymbols = 0x1000000;

std::string utf8Of(KeySym symbol) {
  if (symbol == XK_Return) return "\n";
  if (symbol > 0xFF && symbol < kUnicodeSymbols) return "";
  const KeySym character = symbol % kUnicodeSymbols;
  if (character < 0x80) return {static_cast<char>(character)};
  const int trailing = character < 0x800 ? 1 : character < 0x10000 ? 2 : 3;
  std::string text{static_cast<char>(0xFF80 >> trailing | character >> 6 * trailing)};
  for (int i = trailing - 1; i >= 0; --i) text += static_cast<char>(0x80 | (character >> 6 * i & 0x3F));
  return text;
}

std::string keyName(XKeyEvent& key) {
  const KeySym symbol = XLookupKeysym(&key, 0);
  if (symbol >= kUnicodeSymbols) return utf8Of(symbol);
  const char* name = XKeysymToString(symbol);
  return name != nullptr ? name : "?";
}

}  // namespace

struct RecordingWindow::State {
  Handle<Display, XCloseDisplay> display;
  std::vector<std::string> events;
  std::string text;

  void catchUp() {
    XSync(display.get(), False);
    while (XPending(display.get()) > 0) {
      XEvent event;
      XNextEvent(display.get(), &event);
      note(event);
    }
  }

  void note(XEvent& event) {
    switch (event.type) {
      case MotionNotify:
        events.push_back(concat("move ", event.xmotion.x, ",", event.xmotion.y));
        break;
      case ButtonPress:
        events.push_back(concat("press ", event.xbutton.button));
        break;
      case ButtonRelease:
        events.push_back(concat("release ", event.xbutton.button));
        break;
      case KeyRelease:
        events.push_back("up " + keyName(event.xkey));
        break;
      case MappingNotify:
        XRefreshKeyboardMapping(&event.xmapping);
        break;
      case KeyPress: {
        events.push_back("down " + keyName(event.xkey));
        KeySym symbol = NoSymbol;
        XLookupString(&event.xkey, nullptr, 0, &symbol, nullptr);
        if (symbol != NoSymbol) text += utf8Of(symbol);
        break;
      }
      default:
        break;
    }
  }
};

RecordingWindow::RecordingWindow(const std::string& displayName) : state_(std::make_unique<State>()) {
  state_->display.reset(XOpenDisplay(displayName.c_str()));
  Display* display = state_->display.get();
  if (display == nullptr) throw std::runtime_error("cannot connect to " + displayName);

  // Without a background the window leaves what was painted in view.
  const Window window =
      XCreateWindow(display, DefaultRootWindow(display), 0, 0, DisplayWidth(display, 0),
                    DisplayHeight(display, 0), 0, CopyFromParent, InputOutput, nullptr, 0, nullptr);
  XSelectInput(display, window,
               KeyPressMask | KeyReleaseMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask);
  XMapRaised(display, window);
  XSetInputFocus(display, window, RevertToPointerRoot, CurrentTime);
  // Xlib loads the keymap at its first use, and misses a change that comes while it does.
  XKeysymToKeycode(display, XK_Return);
  // What a slow test sees must not depend on how long it held a key.
  XAutoRepeatOff(display);
  XkbSetDetectableAutoRepeat(display, True, nullptr);
  XSync(display, False);
}

RecordingWindow::~RecordingWindow() = default;

std::vector<std::string> RecordingWindow::events() {
  state_->catchUp();
  return state_->events;
}

bool RecordingWindow::waitFor(std::string_view event, size_t since) {
  return eventually([&] {
    const std::vector<std::string> all = events();
    return std::find(all.begin() + static_cast<ptrdiff_t>(std::min(since, all.size())), all.end(), event) !=
           all.end();
  });
}

std::string RecordingWindow::typedText() {
  state_->catchUp();
  return state_->text;
}

}  // namespace quorvane::test
