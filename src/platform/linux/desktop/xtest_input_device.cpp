#include <cstdlib>
#include <map>
#include <mutex>
#include <span>

#include <X11/extensions/XTest.h>
#include <X11/extensions/Xrandr.h>

#include "platform/input_device.h"
#include "platform/linux/desktop/desktop_connection.h"
#include "platform/linux/desktop/spare_keys.h"

namespace quorvane::platform {
namespace {

/// X servers number the kernel's keys from 8.
constexpr int kKeyCodeOffset = 8;

enum XButton { kLeft = 1, kMiddle, kRight, kWheelUp, kWheelDown, kWheelLeft, kWheelRight, kBack, kForward };

XButton toXButton(MouseButton button) {
  switch (button) {
    case MouseButton::Left:
      return kLeft;
    case MouseButton::Right:
      return kRight;
    case MouseButton::Middle:
      return kMiddle;
    case MouseButton::Back:
      return kBack;
    case MouseButton::Forward:
      return kForward;
  }
  return kLeft;
}

/// The lit RandR outputs, and the main one once more under the id 0.
std::map<uint32_t, DesktopArea> readDisplays(Display* display) {
  const Window root = DefaultRootWindow(display);
  std::map<uint32_t, DesktopArea> displays;
  if (const Handle<XRRScreenResources, XRRFreeScreenResources> screen{
          XRRGetScreenResourcesCurrent(display, root)}) {
    const RROutput primary = XRRGetOutputPrimary(display, root);
    for (const RROutput id : std::span(screen->outputs, screen->noutput)) {
      const Handle<XRROutputInfo, XRRFreeOutputInfo> output(XRRGetOutputInfo(display, screen.get(), id));
      if (!output || output->crtc == None) continue;
      const Handle<XRRCrtcInfo, XRRFreeCrtcInfo> crtc(XRRGetCrtcInfo(display, screen.get(), output->crtc));
      if (!crtc) continue;
      const DesktopArea area{
          {crtc->x, crtc->y}, static_cast<int>(crtc->width), static_cast<int>(crtc->height)};
      displays[id] = area;
      if (id == primary || !displays.contains(0)) displays[0] = area;
    }
  }
  displays.try_emplace(0, DesktopArea{{},
                                      DisplayWidth(display, DefaultScreen(display)),
                                      DisplayHeight(display, DefaultScreen(display))});
  return displays;
}

class XTestInputDevice final : public InputDevice {
 public:
  explicit XTestInputDevice(DesktopConnection display)
      : display_(std::move(display)), spareKeys_(display_.get()) {
    // Input must get through while a window manager has grabbed the server to move a window.
    XTestGrabControl(display_.get(), True);
    XRRSelectInput(display_.get(), DefaultRootWindow(display_.get()),
                   RRScreenChangeNotifyMask | RRCrtcChangeNotifyMask | RROutputChangeNotifyMask);
  }

  bool isAvailable() override { return true; }

  DesktopArea displayBounds(uint32_t displayId) override {
    const std::lock_guard lock(mutex_);
    while (XPending(display_.get()) > 0) {
      XEvent event;
      XNextEvent(display_.get(), &event);
      if (event.type != MappingNotify) displays_.clear();
    }
    if (!displays_.contains(displayId)) displays_ = readDisplays(display_.get());
    return displays_.try_emplace(displayId, displays_.at(0)).first->second;
  }

  void movePointer(DesktopPoint point) override {
    const std::lock_guard lock(mutex_);
    XTestFakeMotionEvent(display_.get(), DefaultScreen(display_.get()), point.x, point.y, CurrentTime);
    XFlush(display_.get());
  }

  void setButton(MouseButton button, bool pressed) override {
    const std::lock_guard lock(mutex_);
    XTestFakeButtonEvent(display_.get(), toXButton(button), pressed, CurrentTime);
    deliver(pressed);
  }

  void scroll(int up, int right) override {
    const std::lock_guard lock(mutex_);
    click(up > 0 ? kWheelUp : kWheelDown, std::abs(up));
    click(right > 0 ? kWheelRight : kWheelLeft, std::abs(right));
    XFlush(display_.get());
  }

  void setKey(KeyCode key, bool pressed) override {
    const std::lock_guard lock(mutex_);
    XTestFakeKeyEvent(display_.get(), key + kKeyCodeOffset, pressed, CurrentTime);
    deliver(pressed);
  }

  void typeCharacter(char32_t character) override {
    const std::lock_guard lock(mutex_);
    const std::optional<int> key = spareKeys_.keyFor(character);
    if (!key) return;
    XTestFakeKeyEvent(display_.get(), *key, True, CurrentTime);
    XTestFakeKeyEvent(display_.get(), *key, False, CurrentTime);
    XFlush(display_.get());
  }

 private:
  void click(XButton button, int times) {
    for (int i = 0; i < times; ++i) {
      XTestFakeButtonEvent(display_.get(), button, True, CurrentTime);
      XTestFakeButtonEvent(display_.get(), button, False, CurrentTime);
    }
  }

  /// A release is waited for: the server may drop the last requests of a process that exits.
  void deliver(bool pressed) {
    if (pressed) {
      XFlush(display_.get());
    } else {
      XSync(display_.get(), False);
    }
  }

  std::mutex mutex_;
  DesktopConnection display_;
  SpareKeys spareKeys_;
  std::map<uint32_t, DesktopArea> displays_;  ///< Emptied when RandR reports a change.
};

class UnavailableInputDevice final : public InputDevice {
 public:
  bool isAvailable() override { return false; }
  DesktopArea displayBounds(uint32_t) override { return {}; }
  void movePointer(DesktopPoint) override {}
  void setButton(MouseButton, bool) override {}
  void scroll(int, int) override {}
  void setKey(KeyCode, bool) override {}
  void typeCharacter(char32_t) override {}
};

bool hasExtension(Display* display, const char* name) {
  int unused = 0;
  return XQueryExtension(display, name, &unused, &unused, &unused);
}

}  // namespace

std::unique_ptr<InputDevice> openInputDevice() {
  DesktopConnection display = connectToDesktop();
  if (!display || !hasExtension(display.get(), "XTEST") || !hasExtension(display.get(), "RANDR")) {
    return std::make_unique<UnavailableInputDevice>();
  }
  return std::make_unique<XTestInputDevice>(std::move(display));
}

}  // namespace quorvane::platform
