/*
 * Runs capture, conversion, encoder and decoder over one frame and blocks until the decoder has
 * answered. Capture gives an RGB image with the cursor in it, and runFrame converts that into
 * picture_, which is reused from frame to frame. The capture time goes along to the encoder and
 * the decoder as the frame's timestamp. Encoder and decoder keep their state between calls.
 */
#include "bare_chain.h"

#include <future>
#include <stdexcept>

#include "base/handle.h"
#include "platform/linux/capture/cursor_overlay.h"
#include "platform/linux/capture/shm_grabber.h"

namespace quorvane::bench {
namespace {

constexpr uint8_t kH264 = 1;
constexpr uint8_t kHevc = 2;

double millisecondsBetween(Instant from, Instant to) {
  return toMilliseconds(to - from);
}

}  // namespace

/// The agent's capture of a whole display: its shared-memory picture with the cursor drawn in.
struct BareChain::Capture {
  explicit Capture(const std::string& name, platform::Size size)
      : display(XOpenDisplay(name.c_str())),
        area{.id = 1, .size = size},
        grabber(opened(display.get()), size),
        cursor(display.get()) {}

  // Checks the connection within the initialiser list, because grabber and cursor are built from
  // it before the constructor's body runs.
  static Display* opened(Display* display) {
    if (display == nullptr) throw std::runtime_error("cannot connect to the X server");
    return display;
  }

  std::optional<platform::RgbImage> grab() {
    std::optional<platform::RgbImage> image = grabber.grab(area.x, area.y);
    if (!image) return std::nullopt;
    static_cast<void>(cursor.update(area));
    cursor.draw(*image, area);
    return image;
  }

  // Declared first, so that it is open before grabber and cursor are built on it and closes after
  // they are gone.
  Handle<Display, XCloseDisplay> display;
  platform::DisplayInfo area;
  platform::ShmGrabber grabber;
  platform::CursorOverlay cursor;
};

BareChain::BareChain(const std::string& display, platform::Size size, platform::VideoFormat format,
                     Kbps bitrate)
    : capture_(std::make_unique<Capture>(display, size)),
      picture_(size, platform::PixelFormat::Sdr8),
      settings_{.format = format, .size = size, .fps = 60, .bitrate = bitrate},
      encoder_(platform::openCompressionSession(settings_)) {
  if (!encoder_) throw std::runtime_error("the encoder did not open");
}

BareChain::~BareChain() = default;

std::optional<FrameJourney> BareChain::runFrame() {
  const Instant captured = monotonicNow();
  const std::optional<platform::RgbImage> image = capture_->grab();
  if (!image) return std::nullopt;
  const Instant grabbed = monotonicNow();
  platform::convertToBt709(*image, picture_);
  const Instant converted = monotonicNow();
  // std::exchange hands over true once and clears the flag, so only the first compress is asked
  // for a keyframe. A failed grab returns earlier and leaves the request standing.
  const std::optional<platform::AccessUnit> unit = encoder_->compress(
      picture_,
      {.time = captured, .bitrate = settings_.bitrate, .forceKeyframe = std::exchange(keyframeDue_, false)});
  if (!unit) return std::nullopt;
  const Instant encoded = monotonicNow();

  // The decoder hands its picture over on a thread of its own, as it does in a session.
  std::promise<transport::DecodeFrameResult> decoded;
  const uint8_t codec = settings_.format == platform::VideoFormat::H264 ? kH264 : kHevc;
  // The callback writes to a local promise by reference, so an accepted unit has to be waited for
  // before returning. It must call back exactly once: get() has no time limit, and a second
  // set_value would throw.
  if (!decoder_.decode(codec, unit->annexB, toTimestampUs(captured), false, {},
                       [&](const transport::DecodeFrameResult& result) { decoded.set_value(result); })) {
    return std::nullopt;
  }
  const transport::DecodeFrameResult result = decoded.get_future().get();
  if (!result.succeeded) return std::nullopt;
  // Worked out from the decoder's own figures, not from a clock read here, so that waking this
  // thread is not counted. With qMs 0.25 and decMs 3.5, ready is 3750 microseconds after
  // enqueueUs.
  const Instant ready = fromTimestampUs(result.context.enqueueUs) +
                        Micros(static_cast<int64_t>((result.qMs + result.decMs) * 1000));
  return FrameJourney{.captured = captured,
                      .captureMs = millisecondsBetween(captured, grabbed),
                      .convertMs = millisecondsBetween(grabbed, converted),
                      .encodeMs = millisecondsBetween(converted, encoded),
                      .decodeMs = millisecondsBetween(encoded, ready),
                      .totalMs = millisecondsBetween(captured, ready)};
}

}  // namespace quorvane::bench
