// A live 1080p session shown in a real Qt Quick window. The host agent captures an X server of its
// own, on which a moving picture is really visible; the window lies on another, as a viewer on a
// second computer on the same network would: the session runs on loopback, which counts as such a
// network. Pictures are counted where the window presents them, over the time actually waited, and
// each is timed from the start of its capture to the swap of the window's frame that first holds it.
//
// With a folder as its argument, it leaves there what the agent's screen and the window showed.

#include <QtQml/qqmlextensionplugin.h>

#include <QEventLoop>
#include <QGuiApplication>
#include <QTimer>
#include <mutex>

#include "comparison.h"
#include "engine/video/live/live_viewer.h"
#include "engine/video/window/texture_window.h"
#include "figures.h"
#include "online_agent.h"
#include "screen_grab.h"
#include "session/frame_journey.h"
#include "session/loopback_only.h"
#include "session/painter.h"
#include "session/timed_decoder.h"
#include "support/desktop/desktop.h"
#include "support/eventually.h"

Q_IMPORT_QML_PLUGIN(Quorvane_BridgePlugin)

namespace quorvane::bench {
namespace {

constexpr int kWarmUpMs = 2000;
constexpr int kMeasuredMs = 5000;
constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
/// Of the agent's screen, the share that must change between two grabs while the picture moves.
constexpr double kLeastMovingShare = 0.01;

/// Waits in the event loop, so that the window's thread takes no core from the agent while it waits.
void runEventsFor(int milliseconds) {
  QEventLoop loop;
  QTimer::singleShot(milliseconds, Qt::PreciseTimer, &loop, &QEventLoop::quit);
  loop.exec();
}

uint64_t nowUs() {
  return toTimestampUs(monotonicNow());
}

/// The decoder's pictures as the window takes and presents them, each matched with the frame it was
/// decoded from. Pictures leave the decoder in the order of their frames, one `onFrameAvailable` and
/// then one completion each, so the n-th picture is the n-th journey. A picture stored while the window
/// was taking one leaves it unknown which of the two it took: the older is counted, which can only
/// make the figure slower.
class PresentedPictures final : public app::ExternalTexture {
 public:
  explicit PresentedPictures(engine::VideoToolboxDecoder& decoder) : decoder_(decoder) {}

  /// Decoding thread, when a picture is stored.
  void onStored() { ++stored_; }
  /// Decoding thread, after `onStored`.
  void onDecoded(const FrameJourney& journey) {
    const std::lock_guard lock(mutex_);
    journeys_.push_back(journey);
  }

  /// Rendering thread: the item takes a picture only when it is told of a new one.
  QImage copyLatestPicture() override {
    const size_t storedBefore = stored_;
    QImage picture = decoder_.copyLatestPicture();
    noteTaken(storedBefore);
    return picture;
  }
  app::PicturePlanes copyLatestPlanes() override {
    const size_t storedBefore = stored_;
    app::PicturePlanes picture = decoder_.copyLatestPlanes();
    noteTaken(storedBefore);
    return picture;
  }

  /// Rendering thread, when a frame of the window has been swapped onto the screen.
  void onSwapped() {
    const uint64_t at = nowUs();
    const std::lock_guard lock(mutex_);
    if (unpresented_ == taken_.size()) return;
    for (; unpresented_ < taken_.size(); ++unpresented_) taken_[unpresented_].presentedUs = at;
    ++presented_;
  }

  [[nodiscard]] int presented() {
    const std::lock_guard lock(mutex_);
    return presented_;
  }

  /// The stages of the frames decoded since `fromUs`, on one line.
  void printStagesSince(uint64_t fromUs) {
    const std::lock_guard lock(mutex_);
    std::vector<FrameJourney> recent;
    for (const FrameJourney& journey : journeys_)
      if (toTimestampUs(journey.captured) >= fromUs) recent.push_back(journey);
    std::fprintf(
        stderr,
        "window: %zu frames decoded, p50 %.2f ms | capture_and_convert %.2f  encode %.2f  send_receive "
        "%.2f  decode %.2f (medians, ms)\n",
        recent.size(), totalPercentile(recent, 50), medianOf(recent, &FrameJourney::captureMs),
        medianOf(recent, &FrameJourney::encodeMs), medianOf(recent, &FrameJourney::sendReceiveMs),
        medianOf(recent, &FrameJourney::decodeMs));
  }

  struct Delays {
    std::vector<double> fromCapture;
    std::vector<double> fromDecoded;
  };
  /// Of the pictures presented since `fromUs`.
  [[nodiscard]] Delays delaysSince(uint64_t fromUs) {
    const std::lock_guard lock(mutex_);
    Delays delays;
    for (const Taken& taken : taken_) {
      if (taken.presentedUs < fromUs || taken.stored == 0 || taken.stored > journeys_.size()) continue;
      const FrameJourney& journey = journeys_[taken.stored - 1];
      const double sinceCapture =
          static_cast<double>(taken.presentedUs - toTimestampUs(journey.captured)) / 1000;
      delays.fromCapture.push_back(sinceCapture);
      delays.fromDecoded.push_back(sinceCapture - journey.totalMs);
    }
    return delays;
  }

 private:
  void noteTaken(size_t storedBefore) {
    const std::lock_guard lock(mutex_);
    taken_.push_back({.stored = storedBefore});
  }

  struct Taken {
    size_t stored;             ///< Pictures stored before it was taken: the newest is the one taken.
    uint64_t presentedUs = 0;  ///< The swap of the first frame of the window that held it; 0 before.
  };

  engine::VideoToolboxDecoder& decoder_;
  std::atomic<size_t> stored_ = 0;
  std::mutex mutex_;
  std::vector<FrameJourney> journeys_;
  std::vector<Taken> taken_;
  size_t unpresented_ = 0;  ///< The first of `taken_` that no swap has shown yet.
  int presented_ = 0;
};

int run(int argc, char** argv) {
  const std::string shots = argc > 1 ? argv[1] : "";
  test::Desktop agentDesktop(kWidth, kHeight);
  const OnlineAgent host;
  // From here DISPLAY names the viewer's own X server, for the window.
  test::Desktop viewerDesktop(kWidth, kHeight);
  qputenv("QT_QPA_PLATFORM", "xcb");
  QGuiApplication application(argc, argv);

  PresentedPictures* pictures = nullptr;
  engine::LiveViewer viewer([&](std::unique_ptr<engine::VideoToolboxDecoder> decoder) {
    return std::make_unique<TimedDecoder>(std::move(decoder),
                                          [&](const FrameJourney& journey) { pictures->onDecoded(journey); });
  });
  PresentedPictures presented(viewer.decoder());
  pictures = &presented;
  engine::TextureWindow window(presented, QSize(kWidth, kHeight));
  QObject::connect(
      &window.window, &QQuickWindow::frameSwapped, &window.window, [&] { presented.onSwapped(); },
      Qt::DirectConnection);
  viewer.decoder().onFrameAvailable = [&](int, int) {
    presented.onStored();
    window.registry.markFrameAvailable(window.id);
  };
  viewer.connect(host.service.signalingUrl(), host.guest,
                 {.width = kWidth, .height = kHeight, .fps = 60, .codec = wire::VideoCodec::H264});
  {
    const Painter painter(agentDesktop, kWidth, kHeight);
    runEventsFor(kWarmUpMs);
    require(window.item->picturesShown() > 0, "no picture reached the window");
    const ScreenGrab agentScreen(agentDesktop.name());
    const QImage before = agentScreen.grab();
    runEventsFor(100);
    const QImage after = agentScreen.grab();
    const double moving = changedShare(before, after);
    std::fprintf(stderr, "window: %.1f %% of the agent's screen changed in 100 ms\n", 100 * moving);
    require(moving >= kLeastMovingShare, "the agent's screen does not show a moving picture");

    const int presentedBefore = presented.presented();
    const int decodedBefore = window.item->picturesShown();
    const uint64_t from = nowUs();
    runEventsFor(kMeasuredMs);
    const int presentedCount = presented.presented() - presentedBefore;
    const int takenCount = window.item->picturesShown() - decodedBefore;
    // The event loop may hand the timer back late; the count is over the time that really passed.
    const double measuredMs = static_cast<double>(nowUs() - from) / 1000;
    if (!shots.empty()) {
      agentScreen.grab().save(QString::fromStdString(shots + "/window_bench_agent_screen.png"));
      window.window.grabWindow().save(QString::fromStdString(shots + "/window_bench_window.png"));
    }
    const PresentedPictures::Delays delays = presented.delaysSince(from);
    require(delays.fromCapture.size() > kMeasuredMs / 100, "too few pictures were presented");
    presented.printStagesSince(from);
    std::fprintf(stderr,
                 "window: %d pictures taken by the item, %d frames presented with a new one, in %.0f ms\n",
                 takenCount, presentedCount, measuredMs);
    printFigure("window_fps_1080p", presentedCount * 1000.0 / measuredMs, atLeast(59));
    printFigure("present_latency_p50_ms", percentile(delays.fromCapture, 50));
    printFigure("present_latency_p95_ms", percentile(delays.fromCapture, 95));
    printFigure("present_vs_decoded_p50_ms", percentile(delays.fromDecoded, 50), atMost(1000.0 / 60));
  }
  viewer.disconnect();
  return 0;
}

}  // namespace
}  // namespace quorvane::bench

int main(int argc, char** argv) {
  quorvane::bench::useOnlyLoopbackOrSay();
  return quorvane::bench::run(argc, argv);
}
