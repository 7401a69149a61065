/*
 * Opens one Xlib connection per object and copies the root window into an image that owns its
 * pixels, so a picture outlives the connection. A failed grab comes back as a null image, and
 * changedShare counts that as wholly changed.
 */
#include "screen_grab.h"

#include <stdexcept>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace quorvane::bench {

struct ScreenGrab::Connection {
  Display* display = nullptr;
};

ScreenGrab::ScreenGrab(const std::string& display) : connection_(std::make_unique<Connection>()) {
  connection_->display = XOpenDisplay(display.c_str());
  if (connection_->display == nullptr) throw std::runtime_error("cannot connect to " + display);
}

ScreenGrab::~ScreenGrab() {
  // A constructor that throws never gets here, so the display is not null.
  XCloseDisplay(connection_->display);
}

QImage ScreenGrab::grab() const {
  Display* display = connection_->display;
  const Window root = DefaultRootWindow(display);
  XWindowAttributes attributes;
  if (XGetWindowAttributes(display, root, &attributes) == 0) return {};
  XImage* image = XGetImage(display, root, 0, 0, attributes.width, attributes.height, AllPlanes, ZPixmap);
  if (image == nullptr) return {};
  QImage copy;
  if (image->bits_per_pixel == 32) {
    // This QImage only wraps Xlib's buffer, so the deep copy must come before XDestroyImage frees
    // it.
    copy = QImage(reinterpret_cast<const uchar*>(image->data), image->width, image->height,
                  image->bytes_per_line, QImage::Format_RGB32)
               .copy();
  }
  XDestroyImage(image);
  return copy;
}

double changedShare(const QImage& before, const QImage& after) {
  // Two null images have equal sizes, so the null check is what prevents a division by zero.
  if (before.size() != after.size() || before.isNull()) return 1;
  int64_t changed = 0;
  for (int y = 0; y < before.height(); ++y) {
    const auto* a = reinterpret_cast<const QRgb*>(before.constScanLine(y));
    const auto* b = reinterpret_cast<const QRgb*>(after.constScanLine(y));
    // The mask ignores the top byte, which carries no colour.
    for (int x = 0; x < before.width(); ++x) changed += (a[x] & 0xFFFFFF) != (b[x] & 0xFFFFFF);
  }
  return static_cast<double>(changed) / (static_cast<double>(before.width()) * before.height());
}

}  // namespace quorvane::bench
