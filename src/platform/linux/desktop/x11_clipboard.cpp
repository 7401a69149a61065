#include <algorithm>
#include <mutex>
#include <thread>
#include <vector>

#include <X11/Xatom.h>

#include "base/bytes.h"
#include "base/serial_queue.h"
#include "platform/clipboard.h"
#include "platform/linux/desktop/desktop_connection.h"
#include "platform/linux/desktop/doorbell.h"

namespace quorvane::platform {
namespace {

/// X11 stores no clipboard: whoever owns the selection hands the text to each program that pastes.
class SelectionOwner {
 public:
  explicit SelectionOwner(Display* display)
      : display_(display),
        window_(XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0)),
        targets_(atomNamed(display, "TARGETS")) {}

  void offer(std::string text) {
    text_ = std::move(text);
    formats_ = {targets_, atomNamed(display_, "UTF8_STRING"),
                atomNamed(display_, "text/plain;charset=utf-8")};
    // The oldest format is Latin-1, which agrees with UTF-8 only on ASCII.
    if (std::ranges::all_of(asBytes(text_), [](uint8_t byte) { return byte < 0x80; }))
      formats_.push_back(XA_STRING);
    XSetSelectionOwner(display_, atomNamed(display_, "CLIPBOARD"), window_, CurrentTime);
  }

  void answerRequests() {
    while (XPending(display_) > 0) {
      XEvent event;
      XNextEvent(display_, &event);
      if (event.type == SelectionRequest) answer(event.xselectionrequest);
    }
  }

 private:
  void answer(const XSelectionRequestEvent& request) {
    Atom property = request.property != None ? request.property : request.target;
    if (request.target == targets_) {
      XChangeProperty(display_, request.requestor, property, XA_ATOM, 32, PropModeReplace,
                      reinterpret_cast<const uint8_t*>(formats_.data()), static_cast<int>(formats_.size()));
    } else if (std::ranges::count(formats_, request.target) > 0) {
      XChangeProperty(display_, request.requestor, property, request.target, 8, PropModeReplace,
                      asBytes(text_).data(), static_cast<int>(text_.size()));
    } else {
      property = None;
    }
    XEvent reply{.xselection = {.type = SelectionNotify,
                                .requestor = request.requestor,
                                .selection = request.selection,
                                .target = request.target,
                                .property = property,
                                .time = request.time}};
    XSendEvent(display_, request.requestor, False, NoEventMask, &reply);
  }

  Display* display_;
  Window window_;
  Atom targets_;
  std::vector<Atom> formats_;
  std::string text_;
};

class X11Clipboard final : public Clipboard {
 public:
  X11Clipboard() {
    if (display_) thread_ = std::jthread([this](const std::stop_token& stop) { serve(stop); });
  }

  void setText(std::string text) override {
    const std::lock_guard lock(mutex_);
    pending_ = std::move(text);
    doorbell_.ring();
  }

 private:
  void serve(const std::stop_token& stop) {
    nameThisThread("clipboard");
    const std::stop_callback interrupt(stop, [this] { doorbell_.ring(); });
    SelectionOwner owner(display_.get());
    while (!stop.stop_requested()) {
      if (std::optional<std::string> text = takePending()) owner.offer(std::move(*text));
      owner.answerRequests();
      doorbell_.wait(ConnectionNumber(display_.get()));
    }
  }

  std::optional<std::string> takePending() {
    const std::lock_guard lock(mutex_);
    return std::exchange(pending_, std::nullopt);
  }

  DesktopConnection display_ = connectToDesktop();
  Doorbell doorbell_;
  std::mutex mutex_;
  std::optional<std::string> pending_;
  std::jthread thread_;
};

}  // namespace

std::unique_ptr<Clipboard> openClipboard() {
  return std::make_unique<X11Clipboard>();
}

}  // namespace quorvane::platform
