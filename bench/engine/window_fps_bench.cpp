// A live 1080p session shown in a real Qt Quick window: the host agent on an X server, the transport,
// the decoder and the texture item, with pictures counted where the scene graph takes them.

#include <QtQml/qqmlextensionplugin.h>

#include <QElapsedTimer>
#include <QGuiApplication>

#include "comparison.h"
#include "engine/video/live/live_viewer.h"
#include "engine/video/window/texture_window.h"
#include "figures.h"
#include "online_agent.h"
#include "support/agent/moving_picture.h"
#include "support/desktop/desktop.h"
#include "support/eventually.h"

Q_IMPORT_QML_PLUGIN(Quorvane_BridgePlugin)

namespace quorvane::bench {
namespace {

constexpr int kWarmUpMs = 2000;
constexpr int kMeasuredMs = 5000;

void runEventsFor(int milliseconds) {
  QElapsedTimer timer;
  timer.start();
  while (timer.elapsed() < milliseconds) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

int run(int argc, char** argv) {
  test::Desktop desktop(1920, 1080);
  qputenv("QT_QPA_PLATFORM", "xcb");
  QGuiApplication application(argc, argv);
  const OnlineAgent host;

  engine::LiveViewer viewer;
  engine::TextureWindow window(viewer.decoder(), QSize(1920, 1080));
  std::atomic<int> decoded = 0;
  viewer.decoder().onFrameAvailable = [&](int, int) {
    ++decoded;
    window.registry.markFrameAvailable(window.id);
  };
  viewer.connect(host.service.signalingUrl(), host.guest,
                 {.width = 1920, .height = 1080, .fps = 60, .codec = wire::VideoCodec::H264});
  {
    const std::jthread painter([&](const std::stop_token& stop) {
      test::MovingPicture picture(desktop, 1920, 1080);
      for (; !stop.stop_requested(); std::this_thread::sleep_for(4ms)) picture.advance(4);
    });
    runEventsFor(kWarmUpMs);
    require(window.item->picturesShown() > 0, "no picture reached the window");
    const int before = window.item->picturesShown();
    const int decodedBefore = decoded;
    runEventsFor(kMeasuredMs);
    printFigure("window_decoded_fps_1080p", (decoded - decodedBefore) * 1000.0 / kMeasuredMs);
    printFigure("window_fps_1080p", (window.item->picturesShown() - before) * 1000.0 / kMeasuredMs,
                atLeast(58));
  }
  viewer.disconnect();
  return 0;
}

}  // namespace
}  // namespace quorvane::bench

int main(int argc, char** argv) {
  return quorvane::bench::run(argc, argv);
}
