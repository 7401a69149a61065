// The time from the start of a frame's capture to its decoded picture, through the real host agent and
// the viewer's transport on loopback, against a fixed yardstick: a plain grab, conversion, H.264
// encoder and decoder run back to back on one thread, which follows nothing of the product. The two
// take turns on two desktops of their own, so that a busy machine treats both alike. Then what a user
// feels: a key press until its answer is in a decoded picture, and the time from asking for a session
// to its first picture.

#include <QtQml/qqmlextensionplugin.h>

#include <cmath>
#include <cstring>
#include <map>
#include <mutex>

#include "base/text.h"
#include "comparison.h"
#include "echo_window.h"
#include "engine/video/live/live_viewer.h"
#include "figures.h"
#include "loopback_only.h"
#include "online_agent.h"
#include "painter.h"
#include "reference_chain.h"
#include "support/desktop/desktop.h"
#include "timed_decoder.h"

Q_IMPORT_QML_PLUGIN(Quorvane_BridgePlugin)

namespace quorvane::bench {
namespace {

constexpr auto kWarmUp = 2s;
constexpr int kRounds = 8;
constexpr auto kTurn = 1500ms;
/// After a turn, for the session's last frames to arrive before the other chain starts.
constexpr auto kSettle = 400ms;
constexpr int kKeyPresses = 20;
constexpr int kFramesPerSecond = 60;

struct Shape {
  const char* name;
  int width;
  int height;
  wire::VideoCodec codec;
  Kbps bitrate;
  bool measuresInput = false;
};

struct Window {
  Instant from;
  Instant to;
};

/// The journeys that the viewer reports, kept where the test can read them.
class Journeys {
 public:
  void add(const FrameJourney& journey) {
    const std::lock_guard lock(mutex_);
    all_.push_back(journey);
  }
  [[nodiscard]] size_t count() {
    const std::lock_guard lock(mutex_);
    return all_.size();
  }
  [[nodiscard]] std::optional<FrameJourney> first() {
    const std::lock_guard lock(mutex_);
    return all_.empty() ? std::nullopt : std::optional(all_.front());
  }
  /// Those whose capture began while the picture moved.
  [[nodiscard]] std::vector<FrameJourney> within(const std::vector<Window>& windows) {
    const std::lock_guard lock(mutex_);
    std::vector<FrameJourney> chosen;
    for (const FrameJourney& journey : all_) {
      if (std::ranges::any_of(windows, [&](const Window& window) {
            return journey.captured >= window.from && journey.captured < window.to;
          })) {
        chosen.push_back(journey);
      }
    }
    return chosen;
  }

 private:
  std::mutex mutex_;
  std::vector<FrameJourney> all_;
};

/// The two chains have different stages: the agent converts while it captures, and the yardstick sends
/// nothing.
enum class Chain { Bare, Agent };

struct Stage {
  const char* name;
  double FrameJourney::*median;
};

std::vector<Stage> stagesOf(Chain chain) {
  if (chain == Chain::Bare) {
    return {{"grab", &FrameJourney::captureMs},
            {"convert", &FrameJourney::convertMs},
            {"encode", &FrameJourney::encodeMs},
            {"decode", &FrameJourney::decodeMs}};
  }
  return {{"capture_and_convert", &FrameJourney::captureMs},
          {"encode", &FrameJourney::encodeMs},
          {"send_receive", &FrameJourney::sendReceiveMs},
          {"decode", &FrameJourney::decodeMs}};
}

void printStages(Chain chain, const Shape& shape, const std::vector<FrameJourney>& journeys) {
  char figures[96];
  std::snprintf(figures, sizeof figures, "%-6s %-11s frames %4zu  p50 %6.2f ms  p95 %6.2f ms |",
                chain == Chain::Bare ? "bare" : "agent", shape.name, journeys.size(),
                totalPercentile(journeys, 50), totalPercentile(journeys, 95));
  std::string line = figures;
  for (const Stage& stage : stagesOf(chain)) {
    std::snprintf(figures, sizeof figures, "  %s %5.2f", stage.name, medianOf(journeys, stage.median));
    line += figures;
  }
  if (chain == Chain::Agent) {
    std::snprintf(
        figures, sizeof figures, " (last fragment %5.2f after the first; %5.2f in the decode queue)",
        medianOf(journeys, &FrameJourney::arrivalMs), medianOf(journeys, &FrameJourney::decodeWaitMs));
    line += figures;
  }
  std::fprintf(stderr, "%s (medians, ms)\n", line.c_str());

  // Where the tail's time goes: the same stages over the frames at or past the 95th percentile.
  const double p95 = totalPercentile(journeys, 95);
  std::vector<FrameJourney> slowest;
  std::ranges::copy_if(journeys, std::back_inserter(slowest),
                       [&](const FrameJourney& journey) { return journey.totalMs >= p95; });
  line = "         slowest 5 %:";
  for (const Stage& stage : stagesOf(chain)) {
    std::snprintf(figures, sizeof figures, "  %s %5.2f", stage.name, medianOf(slowest, stage.median));
    line += figures;
  }
  std::fprintf(stderr, "%s (medians of %zu frames, ms)\n", line.c_str(), slowest.size());
}

void printStageFigures(const std::string& prefix, Chain chain, const std::vector<FrameJourney>& journeys) {
  for (const Stage& stage : stagesOf(chain))
    printFigure(concat(prefix, stage.name, "_ms").c_str(), medianOf(journeys, stage.median));
}

/// Away from the cursor, which starts in the middle: read where the decoder left it, as the window
/// takes it, since a whole conversion to BGRA for one pixel would load the machine that is measured.
uint32_t pixelOf(const app::PicturePlanes& picture) {
  if (picture.isNull()) return 0;
  const int x = picture.size.width() / 4;
  const int y = picture.size.height() / 4;
  if (picture.layout == app::PicturePlanes::Layout::Bgra) {
    uint32_t bgra = 0;
    std::memcpy(&bgra, picture.planes[0] + ptrdiff_t{y} * picture.strides[0] + ptrdiff_t{x} * 4, 4);
    return bgra & 0xFFFFFF;
  }
  const auto sample = [&](int plane, int column, int row) {
    return static_cast<double>(picture.planes[plane][ptrdiff_t{row} * picture.strides[plane] + column]);
  };
  // BT.709 Y'CbCr to R'G'B'.
  double luma = sample(0, x, y) / 255;
  double cb = sample(1, x / 2, y / 2) / 255 - 128.0 / 255;
  double cr = sample(2, x / 2, y / 2) / 255 - 128.0 / 255;
  if (!picture.fullRange) {
    luma = (luma - 16.0 / 255) * 255 / 219;
    cb *= 255.0 / 224;
    cr *= 255.0 / 224;
  }
  const auto byte = [](double value) {
    return static_cast<uint32_t>(std::lround(std::clamp(value, 0.0, 1.0) * 255));
  };
  return byte(luma + 1.5748 * cr) << 16 | byte(luma - 0.187324 * cb - 0.468124 * cr) << 8 |
         byte(luma + 1.8556 * cb);
}

/// Whether a decoded colour is near enough to 0xRRGGBB for lossy compression.
bool near(uint32_t decoded, uint32_t colour) {
  constexpr int kTolerance = 24;
  for (int shift = 0; shift < 24; shift += 8) {
    const int difference =
        static_cast<int>(decoded >> shift & 0xFF) - static_cast<int>(colour >> shift & 0xFF);
    if (std::abs(difference) > kTolerance) return false;
  }
  return true;
}

/// The colour of a point in the newest decoded picture, and when it last changed: the moment that the
/// window is told of the picture.
struct ShownColour {
  std::atomic<uint32_t> colour = 0;
  std::atomic<int64_t> changedUs = 0;

  void onPicture(const app::PicturePlanes& picture) {
    const uint32_t now = pixelOf(picture);
    if (!near(now, colour)) changedUs = static_cast<int64_t>(toTimestampUs(monotonicNow()));
    colour = now;
  }
};

/// Presses a key on the host through the session, and waits for the echo window's answer to be
/// decoded. The picture is otherwise still, so each answer is a frame of its own.
std::vector<double> timeKeyPresses(test::Desktop& desktop, engine::LiveViewer& viewer, ShownColour& shown) {
  const EchoWindow echo(desktop.name());
  const bool showed = test::eventually([&] { return near(shown.colour, EchoWindow::colourAfter(0)); }, 3s);
  require(showed, "the echo window never showed");
  constexpr uint16_t kKeyQ = 'Q';
  std::vector<double> latencies;
  for (int press = 1; press <= kKeyPresses; ++press) {
    const Instant pressed = monotonicNow();
    viewer.input({.kind = 4, .flags = 1, .d1 = kKeyQ});
    const bool answered =
        test::eventually([&] { return near(shown.colour, EchoWindow::colourAfter(press)); }, 2s);
    const Instant seen = fromTimestampUs(static_cast<uint64_t>(shown.changedUs.load()));
    viewer.input({.kind = 4, .flags = 0, .d1 = kKeyQ});
    require(answered, "a key press was not answered");
    latencies.push_back(toMilliseconds(seen - pressed));
    std::this_thread::sleep_for(150ms);
  }
  return latencies;
}

FrameJourney journeyOf(const FrameTimes& times) {
  return {.captured = Instant(std::chrono::duration_cast<Micros>(times.captured.time_since_epoch())),
          .captureMs = times.grabMs,
          .convertMs = times.convertMs,
          .encodeMs = times.encodeMs,
          .decodeMs = times.decodeMs,
          .totalMs = times.totalMs};
}

/// The medians of the shapes measured so far, by name.
std::map<std::string, double> sessionMedians;

void measure(const Shape& shape) {
  const std::string name = shape.name;
  test::Desktop hostDesktop(shape.width, shape.height);
  const OnlineAgent host;
  test::Desktop bareDesktop(shape.width, shape.height);

  Journeys journeys;
  ShownColour shownColour;
  engine::LiveViewer viewer([&](std::unique_ptr<engine::VideoToolboxDecoder> decoder) {
    return std::make_unique<TimedDecoder>(std::move(decoder),
                                          [&](const FrameJourney& journey) { journeys.add(journey); });
  });
  viewer.decoder().onFrameAvailable = [&](int, int) {
    shownColour.onPicture(viewer.decoder().copyLatestPlanes());
  };
  const Instant asked = monotonicNow();
  viewer.connect(host.service.signalingUrl(), host.guest,
                 {.width = static_cast<uint16_t>(shape.width),
                  .height = static_cast<uint16_t>(shape.height),
                  .fps = kFramesPerSecond,
                  .bitrateKbps = shape.bitrate,
                  .codec = shape.codec});
  require(test::eventually([&] { return journeys.count() > 0; }), "no picture was decoded");
  const FrameJourney first = *journeys.first();
  const Instant firstPicture = first.captured + Micros(static_cast<int64_t>(first.totalMs * 1000));

  ReferenceChain bare(bareDesktop.name(), shape.width, shape.height, static_cast<int>(shape.bitrate.value));
  {
    const Painter warmUp(hostDesktop, shape.width, shape.height);
    std::this_thread::sleep_for(kWarmUp);
  }
  std::this_thread::sleep_for(kSettle);

  std::vector<Window> sessionTurns;
  std::vector<FrameJourney> bareJourneys;
  for (int round = 0; round < kRounds; ++round) {
    {
      const Painter painter(hostDesktop, shape.width, shape.height);
      const Instant from = monotonicNow();
      std::this_thread::sleep_for(kTurn);
      sessionTurns.push_back({from, monotonicNow()});
    }
    std::this_thread::sleep_for(kSettle);
    {
      const Painter painter(bareDesktop, shape.width, shape.height);
      constexpr Micros kSlot = Micros(1s) / kFramesPerSecond;
      const Instant until = monotonicNow() + kTurn;
      for (Instant slot = monotonicNow(); slot < until; slot += kSlot) {
        std::this_thread::sleep_until(slot);
        if (const auto times = bare.runFrame()) bareJourneys.push_back(journeyOf(*times));
      }
    }
    std::this_thread::sleep_for(kSettle);
  }

  const std::vector<FrameJourney> sessionJourneys = journeys.within(sessionTurns);
  require(sessionJourneys.size() > 20 * kRounds && bareJourneys.size() > 20 * kRounds,
          "too few frames were measured");
  printStages(Chain::Bare, shape, bareJourneys);
  printStages(Chain::Agent, shape, sessionJourneys);
  const double ratio50 = totalPercentile(sessionJourneys, 50) / totalPercentile(bareJourneys, 50);
  const double ratio95 = totalPercentile(sessionJourneys, 95) / totalPercentile(bareJourneys, 95);
  const std::string prefix = shape.measuresInput ? "" : name + "_";
  sessionMedians[name] = totalPercentile(sessionJourneys, 50);
  // What a capture at the asked rate would have taken while the picture moved: the frame slots that
  // begin within each turn, counting both of its ends.
  int frameSlots = 0;
  for (const Window& turn : sessionTurns)
    frameSlots +=
        static_cast<int>(std::floor(toMilliseconds(turn.to - turn.from) * kFramesPerSecond / 1000)) + 1;
  const double sentPercent = 100.0 * static_cast<double>(sessionJourneys.size()) / frameSlots;
  std::fprintf(stderr, "agent  %-11s pictures %zu of the %d that %d fps would give (%.1f %%)\n", shape.name,
               sessionJourneys.size(), frameSlots, kFramesPerSecond, sentPercent);
  printFigure(concat("latency_", prefix, "p50_ms").c_str(), totalPercentile(sessionJourneys, 50));
  printFigure(concat("latency_", prefix, "p95_ms").c_str(), totalPercentile(sessionJourneys, 95));
  printFigure(concat("bare_", prefix, "p50_ms").c_str(), totalPercentile(bareJourneys, 50));
  printFigure(concat("bare_", prefix, "p95_ms").c_str(), totalPercentile(bareJourneys, 95));
  if (shape.measuresInput) {
    printFigure("latency_vs_bare_p50", ratio50, atMost(0.75));
    printFigure("latency_vs_bare_p95", ratio95, atMost(0.85));
    // Latency counts only the frames that arrived: a session that passed frames over would look faster.
    printFigure("latency_1080p_sent_percent", sentPercent, atLeast(99));
    printStageFigures("latency_stage_", Chain::Agent, sessionJourneys);
    printStageFigures("bare_stage_", Chain::Bare, bareJourneys);
    printFigure("first_picture_ms", toMilliseconds(firstPicture - asked));
    printFigure("agent_startup_ms", toMilliseconds(host.startup));
    const std::vector<double> keys = timeKeyPresses(hostDesktop, viewer, shownColour);
    printFigure("key_to_picture_p50_ms", percentile(keys, 50));
    printFigure("key_to_picture_p95_ms", percentile(keys, 95));
  } else if (shape.codec == wire::VideoCodec::Hevc) {
    printFigure(concat("latency_", name, "_sent_percent").c_str(), sentPercent, atLeast(99));
    if (const auto h264 = sessionMedians.find("1080p"); h264 != sessionMedians.end())
      printFigure(concat("latency_", name, "_vs_h264_p50").c_str(), sessionMedians[name] / h264->second,
                  atMost(1.5));
  } else if (name == "4k") {
    printFigure(concat("latency_", name, "_vs_bare_p50").c_str(), ratio50, atMost(0.8));
    printFigure(concat("latency_", name, "_sent_percent").c_str(), sentPercent, atLeast(98));
  } else {
    printFigure(concat("latency_", name, "_vs_bare_p50").c_str(), ratio50);
  }
  viewer.disconnect();
}

}  // namespace
}  // namespace quorvane::bench

/// With a shape's name, only that shape.
int main(int argc, char** argv) {
  using quorvane::wire::VideoCodec;
  using namespace quorvane;
  bench::useOnlyLoopbackOrSay();
  const bench::Shape shapes[] = {{"1080p", 1920, 1080, VideoCodec::H264, 12'000_kbps, true},
                                 {"720p", 1280, 720, VideoCodec::H264, 8'000_kbps},
                                 {"1440p", 2560, 1440, VideoCodec::H264, 20'000_kbps},
                                 {"4k", 3840, 2160, VideoCodec::H264, 40'000_kbps},
                                 {"1080p_hevc", 1920, 1080, VideoCodec::Hevc, 12'000_kbps}};
  for (const bench::Shape& shape : shapes) {
    if (argc < 2 || std::string_view(argv[1]) == shape.name) bench::measure(shape);
  }
  return 0;
}
