#include <atomic>
#include <thread>

#include "base/serial_queue.h"
#include "base/wake_ahead.h"
#include "platform/linux/capture/cursor_overlay.h"
#include "platform/linux/capture/damage_watch.h"
#include "platform/linux/capture/picture_ring.h"
#include "platform/linux/capture/pointer_watch.h"
#include "platform/linux/capture/randr_layout.h"
#include "platform/linux/capture/shm_grabber.h"
#include "platform/linux/desktop/desktop_connection.h"
#include "platform/linux/desktop/doorbell.h"

namespace quorvane::platform {
namespace {

DesktopConnection connectOrThrow() {
  DesktopConnection display = connectToDesktop();
  if (!display) throw ScreenError("cannot connect to the X server");
  return display;
}

/// Captures a display on a thread and a connection of its own. A picture is read only when the one
/// before it has been handled, so a slow consumer gets fewer pictures and never an old one. Pictures
/// are lent from a ring, so that a consumer may keep one while the next is made.
class X11ScreenStream final : public ScreenStream {
 public:
  X11ScreenStream(const Options& options, Callbacks callbacks)
      : options_(options), callbacks_(std::move(callbacks)) {
    Display* display = display_.get();
    int unused = 0;
    if (!XFixesQueryExtension(display, &fixesEvents_, &unused) ||
        !XRRQueryExtension(display, &randrEvents_, &unused)) {
      throw ScreenError("the X server lacks XFIXES or RANDR");
    }
    XFixesSelectCursorInput(display, DefaultRootWindow(display), XFixesDisplayCursorNotifyMask);
    XRRSelectInput(display, DefaultRootWindow(display), RRScreenChangeNotifyMask | RRCrtcChangeNotifyMask);
    // A server that will not share memory with us, such as a remote one, shows only when it is asked.
    static_cast<void>(grab());
    thread_ = std::jthread([this](const std::stop_token& stop) { run(stop); });
  }

  ~X11ScreenStream() override {
    thread_.request_stop();
    doorbell_.ring();
  }
  X11ScreenStream(const X11ScreenStream&) = delete;
  X11ScreenStream& operator=(const X11ScreenStream&) = delete;

  void requestFrame() override {
    frameWanted_ = true;
    doorbell_.ring();
  }

 private:
  void run(const std::stop_token& stop) {
    nameThisThread("quorvane.capture");
    try {
      while (!stop.stop_requested()) {
        std::this_thread::sleep_until(nextSlot_);
        if (hasChanged()) {
          sendFrame(stop);
        } else if (stillAt_ && monotonicNow() >= *stillAt_) {
          stillAt_.reset();
          callbacks_.onStill(ring_.lendNewest(), monotonicNow());
        } else {
          awaitEvents();
        }
      }
    } catch (const ScreenError& error) {
      callbacks_.onStopped(error.what());
    }
  }

  /// Drawing, a new cursor and a moving pointer end the wait at once, so a still screen only wakes to
  /// look for a pointer that a program has warped.
  void awaitEvents() {
    if (XPending(display_.get()) > 0) return;
    constexpr Millis kWarpedPointerFound = 250ms;
    Millis limit = kWarpedPointerFound;
    if (!pointer_.sendsEvents()) {
      limit = std::chrono::duration_cast<Millis>(options_.minFrameInterval);
    } else if (stillAt_) {
      limit = std::clamp(std::chrono::ceil<Millis>(*stillAt_ - monotonicNow()), Millis(0), limit);
    }
    doorbell_.wait(ConnectionNumber(display_.get()), POLLIN, limit);
    cursorIsStale_ = true;
  }

  [[nodiscard]] bool hasChanged() {
    while (XPending(display_.get()) > 0) {
      XEvent event;
      XNextEvent(display_.get(), &event);
      damage_.onEvent(event);
      if (event.type == fixesEvents_ + XFixesCursorNotify) {
        cursor_.noteNewShape();
        cursorIsStale_ = true;
      }
      cursorIsStale_ = cursorIsStale_ || pointer_.isMotion(event);
      if (event.type >= randrEvents_ && event.type < randrEvents_ + RRNumberEvents) layoutIsStale_ = true;
    }
    const bool drawn = damage_.take(area_, drawn_);
    // Asking where the pointer is costs a round trip to the server, so it waits for a reason.
    const bool cursorMoved = std::exchange(cursorIsStale_, !pointer_.sendsEvents()) && cursor_.update(area_);
    // One that is asked for reads the whole display, and so mends what a report may have missed.
    const bool wanted = frameWanted_.exchange(false);
    wholeIsStale_ = wholeIsStale_ || wanted;
    return wanted || drawn || cursorMoved || layoutIsStale_;
  }

  void sendFrame(const std::stop_token& stop) {
    const Instant captured = monotonicNow();
    if (callbacks_.onCapture) {
      const WakeAhead::Window handedOn = WakeAhead::around(captured, typicalCapture_);
      callbacks_.onCapture(handedOn.from, handedOn.until);
    }
    RgbImage image = grabChanged();
    cursor_.draw(image, area_);
    cursorDrawn_ = cursor_.placeOn(area_);
    if (image.size != options_.size) {
      scaled_.resize(static_cast<size_t>(options_.size.width * options_.size.height));
      const RgbImage whole = std::exchange(image, {scaled_, options_.size});
      scale(whole, image);
      changed_.clear();
    }
    ring_.noteChanged(changed_);
    const std::optional<PictureRing::Spare> spare = ring_.takeSpare(stop);
    if (!spare) return;
    if (spare->stale) {
      convertToBt709(image, spare->picture, *spare->stale, bands_);
    } else {
      convertToBt709(image, spare->picture, bands_);
    }
    typicalCapture_ = WakeAhead::smoothed(typicalCapture_, monotonicNow() - captured);
    callbacks_.onFrame(ring_.lendNewest(), captured);

    stillAt_ = captured + options_.stillAfter;
    // Half a slot of credit lets a source that runs at our own rate be late without losing a frame.
    nextSlot_ = std::max(nextSlot_, captured - options_.minFrameInterval / 2) + options_.minFrameInterval;
  }

  /// Reads again only what may differ from the last picture: what was drawn, and where the cursor was
  /// and is. `changed_` holds those parts, or nothing when the whole display was read.
  [[nodiscard]] RgbImage grabChanged() {
    std::vector<Rect> parts = std::exchange(drawn_, {});
    changed_.clear();
    if (layoutIsStale_ || std::exchange(wholeIsStale_, false)) return grab();
    parts.push_back(cursorDrawn_);
    parts.push_back(cursor_.placeOn(area_));
    // All parts are read in one round trip, so a part costs only the server's handling of a request.
    constexpr int64_t kRequestPixels = 8 * 1024;
    changed_ = coalesce(std::move(parts), area_.size, kRequestPixels);
    int64_t pixels = 0;
    for (const Rect& part : changed_) pixels += part.pixels();
    // Beyond half the display, reading it all and converting it in bands is quicker.
    if (pixels * 2 < int64_t{area_.size.width} * area_.size.height &&
        grabber_->grab(area_.x, area_.y, changed_)) {
      return grabber_->picture();
    }
    changed_.clear();
    return grab();
  }

  [[nodiscard]] RgbImage grab() {
    if (std::exchange(layoutIsStale_, false)) locateDisplay();
    if (const auto image = grabber_->grab(area_.x, area_.y)) return *image;
    // The desktop may have shrunk a moment ago, with the event still on its way.
    locateDisplay();
    if (const auto image = grabber_->grab(area_.x, area_.y)) return *image;
    throw ScreenError("the X server refused to read the display");
  }

  void locateDisplay() {
    const std::vector<DisplayInfo> displays = RandrLayout(display_.get()).displays();
    const auto found = std::ranges::find(displays, options_.display, &DisplayInfo::id);
    if (found == displays.end()) throw ScreenError("the display is gone");
    area_ = *found;
    grabber_.emplace(display_.get(), area_.size);
  }

  const Options options_;
  const Callbacks callbacks_;
  DesktopConnection display_ = connectOrThrow();
  int fixesEvents_ = 0;
  int randrEvents_ = 0;
  DamageWatch damage_{display_.get()};
  CursorOverlay cursor_{display_.get()};
  PointerWatch pointer_{display_.get()};
  bool cursorIsStale_ = true;
  Rect cursorDrawn_;

  std::vector<Rect> drawn_;    ///< Reported since the last picture.
  bool wholeIsStale_ = true;   ///< The next picture reads the whole display.
  std::vector<Rect> changed_;  ///< Read again for the newest picture; empty when all of it was.

  bool layoutIsStale_ = true;
  DisplayInfo area_;
  std::optional<ShmGrabber> grabber_;
  std::vector<uint32_t> scaled_;
  PictureRing ring_{options_.size, PixelFormat::Sdr8};
  BandPool bands_{"quorvane.convert", conversionBands()};

  Instant nextSlot_;
  Micros typicalCapture_{};  ///< From the start of a capture to its picture, smoothed.
  std::optional<Instant> stillAt_;
  std::atomic<bool> frameWanted_ = true;
  Doorbell doorbell_;
  std::jthread thread_;
};

/// An X11 desktop has 24-bit colour, so none of its displays is listed as HDR.
class X11ScreenSource final : public ScreenSource {
 public:
  std::vector<DisplayInfo> displays() override { return RandrLayout(connectOrThrow().get()).displays(); }

  std::unique_ptr<ScreenStream> open(const ScreenStream::Options& options,
                                     ScreenStream::Callbacks callbacks) override {
    if (options.format != PixelFormat::Sdr8) throw ScreenError("the desktop is not HDR");
    return std::make_unique<X11ScreenStream>(options, std::move(callbacks));
  }
};

}  // namespace

std::unique_ptr<ScreenSource> makeScreenSource() {
  return std::make_unique<X11ScreenSource>();
}

}  // namespace quorvane::platform
