#include <mutex>
#include <vector>

#include <X11/Xatom.h>
#include <X11/Xft/Xft.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include "base/bytes.h"
#include "platform/confirmation_dialog.h"
#include "platform/linux/desktop/desktop_connection.h"
#include "platform/linux/desktop/doorbell.h"

namespace quorvane::platform {
namespace {

constexpr int kWidth = 460;
constexpr int kMargin = 28;
constexpr int kLineHeight = 25;
constexpr int kTitleBaseline = 48;
constexpr int kMessageBaseline = 84;
constexpr int kButtonHeight = 38;
constexpr int kButtonGap = 12;
constexpr int kButtonWidth = (kWidth - 2 * kMargin - kButtonGap) / 2;

constexpr uint32_t kPaper = 0xFFFFFF;
constexpr uint32_t kInk = 0x1D1D1F;
constexpr uint32_t kSoftInk = 0x48484D;
constexpr uint32_t kAccent = 0x0A6CFF;
constexpr uint32_t kPlainButton = 0xE9E9ED;

/// Xft keeps a list of connections without a lock, so dialogs take turns at it.
std::mutex xftMutex;

struct Box {
  int x, y, width, height;
  [[nodiscard]] bool contains(const XButtonEvent& click) const {
    return click.x >= x && click.x < x + width && click.y >= y && click.y < y + height;
  }
};

int widthOf(Display* display, XftFont* font, std::string_view text) {
  XGlyphInfo extents{};
  XftTextExtentsUtf8(display, font, asBytes(text).data(), static_cast<int>(text.size()), &extents);
  return extents.xOff;
}

/// Breaks between any two characters, as Chinese text does.
std::vector<std::string_view> wrap(Display* display, XftFont* font, std::string_view text, int width) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    size_t fitting = 0;
    for (size_t end = 1; end <= text.size(); ++end) {
      const bool insideCharacter = end < text.size() && (text[end] & 0xC0) == 0x80;
      if (insideCharacter) continue;
      if (fitting > 0 && widthOf(display, font, text.substr(0, end)) > width) break;
      fitting = end;
    }
    lines.push_back(text.substr(0, fitting));
    text.remove_prefix(fitting);
  }
  return lines;
}

class Dialog {
 public:
  Dialog(DesktopConnection connection, const Confirmation& question)
      : connection_(std::move(connection)), display_(connection_.get()), question_(question) {}

  ~Dialog() {
    const std::lock_guard lock(xftMutex);
    if (canvas_ != nullptr) XftDrawDestroy(canvas_);
    if (titleFont_ != nullptr || font_ != nullptr) keepNoClosedFonts();
    for (XftFont* font : {titleFont_, font_}) {
      if (font != nullptr) XftFontClose(display_, font);
    }
    connection_.reset();
  }

  /// False without a font for the question: nobody should approve what they cannot read.
  [[nodiscard]] bool show() {
    const std::lock_guard lock(xftMutex);
    const int screen = DefaultScreen(display_);
    titleFont_ = XftFontOpenName(display_, screen, "Noto Sans CJK SC:lang=zh-cn:pixelsize=19:bold");
    font_ = XftFontOpenName(display_, screen, "Noto Sans CJK SC:lang=zh-cn:pixelsize=15");
    if (titleFont_ == nullptr || font_ == nullptr || !XftCharExists(display_, font_, U'允')) return false;

    lines_ = wrap(display_, font_, question_.message, kWidth - 2 * kMargin);
    const int buttonsTop = kMessageBaseline + static_cast<int>(lines_.size()) * kLineHeight;
    approve_ = {kMargin, buttonsTop, kButtonWidth, kButtonHeight};
    refuse_ = {kMargin + kButtonWidth + kButtonGap, buttonsTop, kButtonWidth, kButtonHeight};
    const Window window = createWindow(buttonsTop + kButtonHeight + kMargin);
    canvas_ =
        XftDrawCreate(display_, window, DefaultVisual(display_, screen), DefaultColormap(display_, screen));
    XMapRaised(display_, window);
    return canvas_ != nullptr;
  }

  /// Handles the events that have arrived.
  [[nodiscard]] std::optional<ConfirmationResult> answer() {
    while (XPending(display_) > 0) {
      XEvent event;
      XNextEvent(display_, &event);
      if (const auto result = handle(event)) return result;
    }
    return std::nullopt;
  }

  [[nodiscard]] int connectionFd() const { return ConnectionNumber(display_); }

 private:
  /// Xft keeps closed fonts for later and frees them only as the connection closes, after the
  /// rendering extension's library has forgotten it: freeing their glyphs then makes that library
  /// note the connection again, under an address that the next dialog's connection may be given,
  /// whose replies it then reads wrong ("Extra reply data still left in queue"). Kept none, each font
  /// goes as it is closed, while the connection is whole.
  void keepNoClosedFonts() {
    FcPattern* defaults = FcPatternCreate();
    if (defaults == nullptr) return;
    FcPatternAddInteger(defaults, XFT_MAX_UNREF_FONTS, 0);
    XftDefaultSet(display_, defaults);  // Takes the pattern.
  }

  Window createWindow(int height) {
    const int screen = DefaultScreen(display_);
    XSizeHints size{.flags = PMinSize | PMaxSize,
                    .min_width = kWidth,
                    .min_height = height,
                    .max_width = kWidth,
                    .max_height = height};
    // A window manager centres a dialog on a display; this place is for when there is none.
    const Window window = XCreateSimpleWindow(
        display_, RootWindow(display_, screen), (DisplayWidth(display_, screen) - kWidth) / 2,
        (DisplayHeight(display_, screen) - height) / 2, kWidth, height, 0, 0, WhitePixel(display_, screen));
    XSetWMNormalHints(display_, window, &size);
    XStoreName(display_, window, "Quorvane");
    XChangeProperty(display_, window, atomNamed(display_, "_NET_WM_NAME"), atomNamed(display_, "UTF8_STRING"),
                    8, PropModeReplace, asBytes(question_.title).data(),
                    static_cast<int>(question_.title.size()));
    setAtom(window, "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_DIALOG");
    setAtom(window, "_NET_WM_STATE", "_NET_WM_STATE_ABOVE");
    setAtom(window, "WM_PROTOCOLS", "WM_DELETE_WINDOW");
    XSelectInput(display_, window, ExposureMask | KeyPressMask | ButtonPressMask | ButtonReleaseMask);
    return window;
  }

  void setAtom(Window window, const char* property, const char* name) {
    const Atom value = atomNamed(display_, name);
    XChangeProperty(display_, window, atomNamed(display_, property), XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const uint8_t*>(&value), 1);
  }

  std::optional<ConfirmationResult> handle(XEvent& event) {
    switch (event.type) {
      case Expose:
        if (event.xexpose.count == 0) draw();
        break;
      case ClientMessage:
        if (event.xclient.message_type == atomNamed(display_, "WM_PROTOCOLS"))
          return ConfirmationResult::Refused;
        break;
      case KeyPress: {
        const KeySym key = XLookupKeysym(&event.xkey, 0);
        if (key == XK_Return || key == XK_KP_Enter || key == XK_Escape) return ConfirmationResult::Refused;
        break;
      }
      case ButtonPress:
        pressed_ = buttonUnder(event.xbutton);
        break;
      case ButtonRelease:
        if (std::exchange(pressed_, std::nullopt) == buttonUnder(event.xbutton))
          return buttonUnder(event.xbutton);
        break;
      default:
        break;
    }
    return std::nullopt;
  }

  [[nodiscard]] std::optional<ConfirmationResult> buttonUnder(const XButtonEvent& click) const {
    if (click.button != Button1 || click.send_event) return std::nullopt;
    if (approve_.contains(click)) return ConfirmationResult::Approved;
    if (refuse_.contains(click)) return ConfirmationResult::Refused;
    return std::nullopt;
  }

  void draw() {
    const std::lock_guard lock(xftMutex);
    XClearWindow(display_, XftDrawDrawable(canvas_));
    write(question_.title, titleFont_, kInk, kMargin, kTitleBaseline);
    int baseline = kMessageBaseline;
    for (const std::string_view line : lines_) {
      write(line, font_, kSoftInk, kMargin, baseline);
      baseline += kLineHeight;
    }
    drawButton(approve_, question_.approveLabel, kPlainButton, kInk);
    drawButton(refuse_, question_.refuseLabel, kAccent, kPaper);
  }

  void drawButton(Box box, std::string_view label, uint32_t face, uint32_t ink) {
    const XftColor fill = colour(face);
    XftDrawRect(canvas_, &fill, box.x, box.y, box.width, box.height);
    write(label, font_, ink, box.x + (box.width - widthOf(display_, font_, label)) / 2,
          box.y + (box.height + font_->ascent - font_->descent) / 2);
  }

  void write(std::string_view text, XftFont* font, uint32_t ink, int x, int baseline) {
    const XftColor pen = colour(ink);
    XftDrawStringUtf8(canvas_, &pen, font, x, baseline, asBytes(text).data(), static_cast<int>(text.size()));
  }

  static XftColor colour(uint32_t rgb) {
    const auto channel = [rgb](int shift) { return static_cast<uint16_t>((rgb >> shift & 0xFF) * 0x101); };
    return {rgb, {channel(16), channel(8), channel(0), 0xFFFF}};
  }

  DesktopConnection connection_;
  Display* display_;
  const Confirmation& question_;
  XftFont* titleFont_ = nullptr;
  XftFont* font_ = nullptr;
  XftDraw* canvas_ = nullptr;
  std::vector<std::string_view> lines_;
  Box approve_{};
  Box refuse_{};
  std::optional<ConfirmationResult> pressed_;
};

}  // namespace

ConfirmationResult askForConfirmation(const Confirmation& question, const std::stop_token& stop) {
  DesktopConnection connection = connectToDesktop();
  if (!connection) return ConfirmationResult::NotShown;
  Dialog dialog(std::move(connection), question);
  if (!dialog.show()) return ConfirmationResult::NotShown;

  const Doorbell doorbell;
  const std::stop_callback interrupt(stop, [&] { doorbell.ring(); });
  const Instant deadline = monotonicNow() + question.timeout;
  while (!stop.stop_requested()) {
    if (const auto result = dialog.answer()) return *result;
    const Micros left = deadline - monotonicNow();
    if (left <= 0us) return ConfirmationResult::TimedOut;
    doorbell.wait(dialog.connectionFd(), POLLIN, std::chrono::ceil<Millis>(left));
  }
  return ConfirmationResult::Refused;
}

}  // namespace quorvane::platform
