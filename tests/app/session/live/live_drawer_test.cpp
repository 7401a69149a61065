#include <QtQml/qqmlextensionplugin.h>

#include <QElapsedTimer>
#include <QQuickItem>
#include <functional>

#include "app/session/scene_input.h"
#include "live_viewer.h"
#include "support/agent/moving_picture.h"

namespace quorvane::test {
namespace {

// The control drawer over a session of the real engine with the real host agent, on Xorg's dummy
// driver so that the agent can make a virtual display: each drawer change must reach the stream.
class LiveDrawer : public LiveViewer {
 protected:
  LiveDrawer() : LiveViewer(Desktop::Outputs::WithSpares) {}

  void open(QSize size) {
    root = showScene(qml, window, R"(
import QtQuick
import Quorvane.Bridge
import Quorvane.Session
Item {
    id: screen
    objectName: "screen"
    readonly property ViewerSession session: viewer
    ViewerSession {
        id: viewer
        deviceId: "123 456 789"
        password: "open=sesame"
        displayName: "测试主机"
        autoConnect: true
        reducedMotion: true
        Component.onCompleted: start()
    }
    ExternalTextureItem { id: video; anchors.fill: parent; textureId: viewer.textureId }
    ControlDrawerHost { id: drawers; session: viewer; area: screen; backdrop: video }
    function openControlDrawer() { return drawers.open() }
}
)",
                     size);
    session = sessionOf(root.get());
    ASSERT_NE(session, nullptr);
  }

  /// Keeps the remote picture moving, so that each frame has more in it than a tight rate carries.
  bool movingUntil(const std::function<bool()>& done, int timeoutMs) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < timeoutMs) {
      picture.advance(60);
      QTest::qWait(30);
      if (done()) return true;
    }
    return false;
  }

  /// The mean of the statistics' figure over a second of moving picture.
  double meanOver(const std::function<double(const app::StreamStats&)>& figure) {
    double sum = 0;
    int count = 0;
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 2000) {
      picture.advance(60);
      QTest::qWait(30);
      if (clock.elapsed() < 1000) continue;
      sum += figure(session->stats());
      ++count;
    }
    return count > 0 ? sum / count : 0;
  }

  void openDrawer() {
    QMetaObject::invokeMethod(root.get(), "openControlDrawer");
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return findShown(window.contentItem(), "controlDrawer") != nullptr; }, 2000));
    QTest::qWait(100);
  }

  void click(const QString& name) {
    QQuickItem* target = findShown(window.contentItem(), name);
    ASSERT_NE(target, nullptr) << name.toStdString();
    clickCentre(window, target);
  }

  [[nodiscard]] bool agentSays(const std::string& text) {
    return agent.process().output().find(text) != std::string::npos;
  }

  MovingPicture picture{desktop, kDesktopWidth, kDesktopHeight};
};

TEST_F(LiveDrawer, ADrawerChangeChangesTheStreamsCodecRateAndSize) {
  signedIn.store->setStreamConfig(
      app::StreamConfig{}.copyWith({.fps = 60, .codec = app::VideoCodecOption::H264}));
  open({1180, 760});
  ASSERT_TRUE(movingUntil([&] { return session->live() && session->stats().codecName == "H.264"; }, 60'000))
      << session->statusLine().toStdString();
  const double fps60 = meanOver([](const app::StreamStats& stats) { return stats.fps; });
  std::cout << "at 60 Hz: " << fps60 << " fps\n";

  // The frame rate.
  openDrawer();
  click("fps30");
  EXPECT_EQ(signedIn.store->streamConfig().fps, 30);
  ASSERT_TRUE(movingUntil([&] { return agentSays("@30Hz"); }, 20'000));
  const double fps30 = meanOver([](const app::StreamStats& stats) { return stats.fps; });
  std::cout << "at 30 Hz: " << fps30 << " fps\n";
  EXPECT_LE(fps30, 33);
  EXPECT_GE(fps30, 15);

  // The bitrate step: the tightest step carries far less of the same moving picture.
  click("step2");
  const double original = meanOver([](const app::StreamStats& stats) { return stats.bitrateMbps; });
  click("step0");
  movingUntil([] { return false; }, 1500);
  const double standard = meanOver([](const app::StreamStats& stats) { return stats.bitrateMbps; });
  std::cout << "30 Mbps step: " << original << " Mbit/s, 4 Mbps step: " << standard << " Mbit/s\n";
  EXPECT_LE(standard, 5.5);
  EXPECT_GT(original, standard * 1.5);

  // The codec.
  click("codec2");
  ASSERT_TRUE(movingUntil([&] { return session->stats().codecName == "H.265"; }, 20'000))
      << session->stats().codecName.toStdString();
  EXPECT_EQ(signedIn.store->streamConfig().codec, app::VideoCodecOption::H265);
  window.grabWindow().save(QStringLiteral(QUORVANE_SCREENSHOTS "/live-drawer-quality-1180x760.png"));

  // The size: on the virtual display, the window's own size.
  click("drawerTabButton1");
  click("screenOff3");
  ASSERT_TRUE(movingUntil([&] { return session->stats().virtualDisplayActive; }, 20'000));
  const QSize before(session->stats().videoWidth, session->stats().videoHeight);
  EXPECT_EQ(before, QSize(1920, 1080));
  click("drawerClose");
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return findShown(window.contentItem(), "controlDrawer") == nullptr; }, 2000));
  openDrawer();  // a fresh opening sees the virtual display in the statistics
  click("drawerTabButton1");
  click("sizeLocal");
  EXPECT_EQ(QSize(signedIn.store->streamConfig().width, signedIn.store->streamConfig().height),
            QSize(1180, 760));
  ASSERT_TRUE(movingUntil(
      [&] { return QSize(session->stats().videoWidth, session->stats().videoHeight) == QSize(1180, 760); },
      20'000))
      << session->stats().videoWidth << "x" << session->stats().videoHeight;
  EXPECT_TRUE(agentSays("H.265 1180x760@30Hz"));
  movingUntil([] { return false; }, 500);
  window.grabWindow().save(QStringLiteral(QUORVANE_SCREENSHOTS "/live-drawer-display-1180x760.png"));
}

}  // namespace
}  // namespace quorvane::test
