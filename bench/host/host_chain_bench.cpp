// The agent's chain for one frame, stage by stage: capture, conversion and encoding, each timed on its
// own with the agent's own settings, on a desktop that scrolls as a whole. The agent runs them on two
// threads, capture and conversion on one and encoding on the other, so the slower of the two sets the
// frame rate and their sum the latency.

#include <algorithm>

#include "base/text.h"
#include "figures.h"
#include "platform/compression_session.h"
#include "platform/linux/capture/rgb_image.h"
#include "platform/linux/capture/shm_grabber.h"
#include "scrolling_picture.h"
#include "support/desktop/desktop.h"

namespace quorvane::bench {
namespace {

// These frames pass through all three stages, but their times are dropped. The forced keyframe is
// frame 0, so it stays out of the medians.
constexpr int kWarmUp = 10;
constexpr int kMeasured = 120;
constexpr int kRowsAStep = 8;

// The name becomes part of each figure's name, as in host_stage_4k_h264_capture_ms.
struct Shape {
  const char* name;
  platform::Size size;
  platform::VideoFormat format;
  Kbps bitrate;
};

// Milliseconds, one entry per measured frame in each list.
struct Stages {
  std::vector<double> capture, convert, encode;
};

// Partial ordering is enough to place the middle value. For 120 values that is index 60, the upper
// of the two middle ones. An empty list has no valid result.
double median(std::vector<double> values) {
  std::ranges::nth_element(values, values.begin() + values.size() / 2);
  return values[values.size() / 2];
}

// Works as a lap timer: it returns the time since `mark` and moves `mark` to now, so the next
// stage starts exactly where this one ended. If `mark` is at 10 ms and now is 13 ms, it returns 3
// and leaves `mark` at 13.
double millisecondsSince(Instant& mark) {
  const Instant now = monotonicNow();
  const double elapsed = std::chrono::duration<double, std::milli>(now - std::exchange(mark, now)).count();
  return elapsed;
}

bool measure(const Shape& shape) {
  // Comes first because the page and the connection below both open the server that DISPLAY names.
  const test::Desktop desktop(shape.size.width, shape.size.height);
  ScrollingPicture page(shape.size.width, shape.size.height);
  // Declared before the grabber, which uses it, so it closes only after the grabber is gone.
  const std::unique_ptr<Display, int (*)(Display*)> display(XOpenDisplay(nullptr), XCloseDisplay);
  platform::ShmGrabber grabber(display.get(), shape.size);
  BandPool bands("quorvane.convert", platform::conversionBands());
  platform::Picture picture(shape.size, platform::PixelFormat::Sdr8);
  const auto encoder = platform::openCompressionSession({shape.format, shape.size, 60, shape.bitrate});
  if (!encoder) return false;

  Stages stages;
  for (int frame = 0; frame < kWarmUp + kMeasured; ++frame) {
    // Returns only once the server has handled the copy, so drawing is finished before the clock
    // starts and the grab sees the moved page.
    page.advance(kRowsAStep);
    Instant mark = monotonicNow();
    const auto image = grabber.grab(0, 0);
    if (!image) return false;
    const double capture = millisecondsSince(mark);
    platform::convertToBt709(*image, picture, bands);
    const double convert = millisecondsSince(mark);
    // `mark` is now the end of the conversion. It serves as the frame's time and as the start of
    // the encoding lap.
    if (!encoder->compress(picture, {.time = mark, .bitrate = shape.bitrate, .forceKeyframe = frame == 0}))
      return false;
    const double encode = millisecondsSince(mark);
    // Skips only the recording; the frame has already gone through every stage.
    if (frame < kWarmUp) continue;
    stages.capture.push_back(capture);
    stages.convert.push_back(convert);
    stages.encode.push_back(encode);
  }

  const double capture = median(stages.capture);
  const double convert = median(stages.convert);
  const double encode = median(stages.encode);
  std::fprintf(stderr,
               "host chain %-11s capture %5.2f  convert %5.2f (%d bands)  encode %5.2f (medians, ms)\n",
               shape.name, capture, convert, bands.bands(), encode);
  printFigure(concat("host_stage_", shape.name, "_capture_ms").c_str(), capture);
  printFigure(concat("host_stage_", shape.name, "_convert_ms").c_str(), convert);
  printFigure(concat("host_stage_", shape.name, "_encode_ms").c_str(), encode);
  return true;
}

int run() {
  using platform::VideoFormat;
  const Shape shapes[] = {{"1080p_h264", {1920, 1080}, VideoFormat::H264, 12000_kbps},
                          {"1080p_hevc", {1920, 1080}, VideoFormat::Hevc, 12000_kbps},
                          {"4k_h264", {3840, 2160}, VideoFormat::H264, 40000_kbps}};
  // The first shape that fails ends the run with status 1; figures of earlier shapes are already
  // printed.
  for (const Shape& shape : shapes) {
    if (!measure(shape)) {
      std::fprintf(stderr, "host chain %s could not run\n", shape.name);
      return 1;
    }
  }
  return 0;
}

}  // namespace
}  // namespace quorvane::bench

int main() {
  return quorvane::bench::run();
}
