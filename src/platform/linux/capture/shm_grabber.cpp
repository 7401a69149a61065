#include "platform/linux/capture/shm_grabber.h"

#include <sys/shm.h>

#include "platform/screen_source.h"

namespace quorvane::platform {
namespace {

size_t pixelCount(Size size) {
  return static_cast<size_t>(size.width) * static_cast<size_t>(size.height);
}

}  // namespace

ShmGrabber::ShmGrabber(Display* display, Size size) : display_(display), size_(size) {
  if (!XShmQueryExtension(display)) throw ScreenError("the X server has no shared memory");
  const int screen = DefaultScreen(display);
  const int depth = DefaultDepth(display, screen);
  XImage* described = XShmCreateImage(display, DefaultVisual(display, screen), depth, ZPixmap, nullptr,
                                      &segment_, size.width, size.height);
  if (described == nullptr) throw ScreenError("no memory for a picture");
  image_ = *described;
  XFree(described);
  if (image_.bits_per_pixel != 32 || DefaultVisual(display, screen)->red_mask != 0xFF0000) {
    throw ScreenError("the desktop does not have 24-bit colour");
  }

  segment_.shmid = shmget(IPC_PRIVATE, pixelCount(size) * sizeof(uint32_t), IPC_CREAT | 0600);
  void* memory = shmat(segment_.shmid, nullptr, 0);
  // Marked for removal at once, it outlives neither us nor a crash. Linux still lets the server attach.
  shmctl(segment_.shmid, IPC_RMID, nullptr);
  if (reinterpret_cast<intptr_t>(memory) == -1) throw ScreenError("no shared memory for a picture");
  image_.data = segment_.shmaddr = static_cast<char*>(memory);
  XShmAttach(display, &segment_);

  // Copies into a pixmap over the same memory ask for no answer, so any number of parts costs one
  // round trip to the server, where each read of a part would cost one. A server that keeps its
  // pixmaps elsewhere, such as in a graphics card, has no such pixmaps: it is read whole.
  int major = 0, minor = 0;
  Bool pixmaps = False;
  if (XShmQueryVersion(display, &major, &minor, &pixmaps) && pixmaps &&
      XShmPixmapFormat(display) == ZPixmap) {
    pixmap_ = XShmCreatePixmap(display, DefaultRootWindow(display), segment_.shmaddr, &segment_,
                               static_cast<unsigned>(size.width), static_cast<unsigned>(size.height),
                               static_cast<unsigned>(depth));
    // What windows show is part of the picture, and a part that cannot be copied is left as it was.
    XGCValues values{.subwindow_mode = IncludeInferiors, .graphics_exposures = False};
    copier_ = XCreateGC(display, pixmap_, GCGraphicsExposures | GCSubwindowMode, &values);
  }
}

ShmGrabber::~ShmGrabber() {
  if (pixmap_ != None) {
    XFreeGC(display_, copier_);
    XFreePixmap(display_, pixmap_);
  }
  XShmDetach(display_, &segment_);
  XSync(display_, False);
  shmdt(segment_.shmaddr);
}

std::optional<RgbImage> ShmGrabber::grab(int x, int y) {
  if (!XShmGetImage(display_, DefaultRootWindow(display_), &image_, x, y, AllPlanes)) return std::nullopt;
  return picture();
}

bool ShmGrabber::grab(int x, int y, std::span<const Rect> parts) {
  if (pixmap_ == None) return false;
  for (const Rect& part : parts) {
    XCopyArea(display_, DefaultRootWindow(display_), pixmap_, copier_, x + part.x, y + part.y,
              static_cast<unsigned>(part.width), static_cast<unsigned>(part.height), part.x, part.y);
  }
  // The server has written them once it answers.
  XSync(display_, False);
  return true;
}

RgbImage ShmGrabber::picture() const {
  return {{reinterpret_cast<uint32_t*>(image_.data), pixelCount(size_)}, size_};
}

}  // namespace quorvane::platform
