#pragma once

#include <random>
#include <stdexcept>
#include <vector>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace quorvane::bench {

/// A page of coloured blocks under fine grain that scrolls over the whole desktop, as a long document
/// or a web page does: every pixel changes with every step, and little of it repeats, so the encoder
/// really works. Flat tiles would flatter it. It draws through a connection of its own to the X server
/// that DISPLAY names. One thread.
class ScrollingPicture {
 public:
  ScrollingPicture(int width, int height) : width_(width), height_(height), display_(XOpenDisplay(nullptr)) {
    if (display_ == nullptr) throw std::runtime_error("no X server to draw on");
    const Window root = DefaultRootWindow(display_);
    page_ = XCreatePixmap(display_, root, width, 2 * height, DefaultDepth(display_, DefaultScreen(display_)));
    gc_ = XCreateGC(display_, page_, 0, nullptr);
    drawPage();
  }
  ~ScrollingPicture() {
    XFreeGC(display_, gc_);
    XFreePixmap(display_, page_);
    XCloseDisplay(display_);
  }
  ScrollingPicture(const ScrollingPicture&) = delete;
  ScrollingPicture& operator=(const ScrollingPicture&) = delete;

  /// Moves the page up by `rows`. It is on the screen when this returns.
  void advance(int rows) {
    offset_ = (offset_ + rows) % height_;
    XCopyArea(display_, page_, DefaultRootWindow(display_), gc_, 0, offset_, width_, height_, 0, 0);
    XSync(display_, False);
  }

 private:
  /// Two screens' height, the second a copy of the first, so that any window onto it is whole.
  void drawPage() {
    std::minstd_rand random(11);
    std::vector<uint32_t> pixels(static_cast<size_t>(width_) * height_);
    constexpr int kBlock = 24;
    for (int y = 0; y < height_; ++y) {
      for (int x = 0; x < width_; ++x) {
        std::minstd_rand block(static_cast<unsigned>((y / kBlock) * 4099 + x / kBlock + 1));
        const uint32_t base = block() & 0xFCFCFC;
        pixels[static_cast<size_t>(y) * width_ + x] = base + (random() & 0x030303);
      }
    }
    XImage* image = XCreateImage(display_, DefaultVisual(display_, DefaultScreen(display_)), 24, ZPixmap, 0,
                                 reinterpret_cast<char*>(pixels.data()), width_, height_, 32, 0);
    for (const int top : {0, height_}) {
      // In bands, since one request may not carry a whole screen.
      for (int y = 0; y < height_; y += 64) {
        XPutImage(display_, page_, gc_, image, 0, y, 0, top + y, width_, std::min(64, height_ - y));
      }
    }
    image->data = nullptr;  // The vector owns the pixels.
    XDestroyImage(image);
    XSync(display_, False);
  }

  int width_;
  int height_;
  Display* display_;
  Pixmap page_ = None;
  GC gc_ = nullptr;
  int offset_ = 0;
};

}  // namespace quorvane::bench
