#include <QtQml/qqmlextensionplugin.h>
#include <gtest/gtest.h>

#include <QDir>
#include <QNativeGestureEvent>
#include <QPointingDevice>
#include <QTest>
#include <cmath>
#include <memory>

#include "app/session/viewer_hud_state.h"
#include "app/session/viewer_session.h"
#include "engine_calls.h"
#include "session_scene.h"

namespace quorvane::test {
namespace {

using app::ViewerSession;

QVariantMap liveStats() {
  return {{"connected", true}, {"statusText", "已连接"}, {"fps", 60},          {"rttMs", 12},
          {"isRelay", false},  {"videoWidth", 1920},     {"videoHeight", 1080}};
}

// The HUD bar of the session screen in a real window, driven by real pointer events.
class ViewerHudScreenTest : public testing::Test {
 protected:
  void SetUp() override {
    qputenv("QUORVANE_UNDER_TEST", "1");
    QDir().mkpath(QStringLiteral(QUORVANE_SCREENSHOTS));
  }

  void open(QSize size) {
    root = showScene(qml, window, R"(
import QtQuick
import Quorvane.Session
ViewerScreen {
    objectName: "screen"
    deviceId: "123 456 789"
    password: "secret"
    displayName: "书房电脑"
    autoConnect: true
}
)",
                     size);
    session = sessionOf(root.get());
    ASSERT_NE(session, nullptr);
    engine.emitEvent(liveStats());
    QTest::qWait(500);  // the capsule glides to the top
    engine.forgetCalls();
  }

  QQuickItem* item(const char* name) { return root->findChild<QQuickItem*>(QString::fromLatin1(name)); }
  QPoint centreOf(const char* name) { return test::centreOf(root.get(), name); }
  bool capsuleShown() { return item("capsule")->isEnabled(); }

  void shoot(const QString& name) {
    window.grabWindow().save(QStringLiteral("%1/hud-%2-%3x%4.png")
                                 .arg(QStringLiteral(QUORVANE_SCREENSHOTS), name)
                                 .arg(window.width())
                                 .arg(window.height()));
  }

  QStringList pointerLines() {
    QStringList pointer;
    for (const QString& line : inputLines(engine)) {
      if (!line.startsWith("key ")) pointer << line;
    }
    return pointer;
  }

  EngineDouble& engine = sessionEngine();
  QQmlEngine qml;
  QQuickWindow window;
  std::unique_ptr<QQuickItem> root;
  ViewerSession* session = nullptr;
};

TEST_F(ViewerHudScreenTest, ItsClicksWheelAndHoverNeverReachTheRemoteComputer) {
  open({1180, 760});
  QTest::mouseMove(&window, centreOf("hudWin"));
  QTest::mouseClick(&window, Qt::LeftButton, {}, centreOf("hudWin"));
  QTest::qWait(150);
  EXPECT_EQ(inputLines(engine), (QStringList{"key 91 down", "key 91 up"}));

  engine.forgetCalls();
  QQuickItem* capsule = item("capsule");
  // The live status between the buttons, and the capsule's rim.
  for (const QPointF at :
       {QPointF(capsule->width() * 0.3, capsule->height() / 2), QPointF(4, capsule->height() / 2)}) {
    const QPoint point = capsule->mapToScene(at).toPoint();
    QTest::mouseMove(&window, point);
    QTest::mouseClick(&window, Qt::LeftButton, {}, point);
    QWheelEvent wheel(point, window.mapToGlobal(point), {}, {0, -120}, Qt::NoButton, {}, Qt::NoScrollPhase,
                      false);
    QCoreApplication::sendEvent(&window, &wheel);
  }
  QTest::mouseClick(&window, Qt::LeftButton, {}, centreOf("hudKeyframe"));
  EXPECT_TRUE(inputLines(engine).isEmpty()) << inputLines(engine).join(", ").toStdString();
  EXPECT_EQ(engine.callsOf("requestKeyframe").size(), 1);

  QTest::mouseClick(&window, Qt::LeftButton, {}, centreOf("hudScreenOff"));
  QTest::qWait(50);
  EXPECT_EQ(engine.callsOf("updateConfig").size(), 1);
  shoot("screen-off");
  QTest::mouseClick(&window, Qt::LeftButton, {}, centreOf("hudFit") + QPoint(25, 0));
  QTest::qWait(50);
  EXPECT_TRUE(session->oneToOne());
  EXPECT_TRUE(inputLines(engine).isEmpty()) << inputLines(engine).join(", ").toStdString();
}

// A click meant for one button must not land on its neighbour: the bar's buttons stay where they are
// when the view switches between fit and 1:1, and when the figures in its middle change.
TEST_F(ViewerHudScreenTest, KeepsItsButtonsInPlaceWhileTheViewAndTheFiguresChange) {
  const char* const buttons[] = {"hudHome", "hudFit",      "hudQuality", "hudFiles",     "hudScreenOff",
                                 "hudWin",  "hudKeyframe", "hudPin",     "hudDisconnect"};
  for (const QSize size : {QSize(1180, 760), QSize(900, 620)}) {
    SCOPED_TRACE(size.width());
    open(size);
    const auto places = [&] {
      QTest::qWait(500);
      QStringList at;
      for (const char* name : buttons) {
        const QRectF box =
            item(name)->mapRectToScene(QRectF(0, 0, item(name)->width(), item(name)->height()));
        at << QStringLiteral("%1 %2,%3 %4x%5")
                  .arg(name)
                  .arg(box.x())
                  .arg(box.y())
                  .arg(box.width())
                  .arg(box.height());
      }
      return at;
    };
    const QStringList fitted = places();
    QTest::mouseClick(&window, Qt::LeftButton, {}, centreOf("hudFit") + QPoint(25, 0));
    ASSERT_TRUE(QTest::qWaitFor([&] { return session->oneToOne(); }, 1000));
    EXPECT_EQ(places(), fitted);
    shoot("one-to-one");
    for (const auto& [rtt, fps] : {std::pair{3, 7}, std::pair{148, 120}, std::pair{9, 60}}) {
      QVariantMap stats = liveStats();
      stats["rttMs"] = rtt;
      stats["fps"] = fps;
      engine.emitEvent(stats);
      EXPECT_EQ(places(), fitted) << rtt << " ms, " << fps << " fps";
    }
    QTest::mouseClick(&window, Qt::LeftButton, {}, centreOf("hudFit") - QPoint(25, 0));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !session->oneToOne(); }, 1000));
    EXPECT_EQ(places(), fitted);
    root.reset();
    QTest::qWait(50);
  }
}

TEST_F(ViewerHudScreenTest, HidesWhenThePointerLeavesComesBackAtTheTopEdgeAndStaysPinned) {
  open({900, 620});
  shoot("live");
  const QPoint home = centreOf("hudHome");
  const QPoint middle(450, 400);
  QTest::mouseMove(&window, home);
  QTest::mouseMove(&window, middle);
  QTest::qWait(app::ViewerHudState::kAutoHideMs - 400);
  EXPECT_TRUE(capsuleShown());
  QTest::qWait(800);
  EXPECT_FALSE(capsuleShown());
  QTest::qWait(300);
  shoot("hidden");

  // Hidden, it lets the pointer through to the picture.
  engine.forgetCalls();
  QTest::mouseClick(&window, Qt::LeftButton, {}, home);
  EXPECT_FALSE(pointerLines().filter("button 1 down").isEmpty()) << pointerLines().join(", ").toStdString();

  engine.forgetCalls();
  QTest::mouseMove(&window, {450, 6});
  EXPECT_TRUE(capsuleShown()) << "the top edge brings it back";
  EXPECT_EQ(pointerLines(), QStringList{"move 32768 0"}) << "the strip takes nothing from the picture";

  QTest::qWait(300);
  QTest::mouseMove(&window, centreOf("hudPin"));
  QTest::mouseClick(&window, Qt::LeftButton, {}, centreOf("hudPin"));
  QTest::mouseMove(&window, middle);
  QTest::qWait(app::ViewerHudState::kAutoHideMs + 300);
  EXPECT_TRUE(capsuleShown()) << "pinned";
  shoot("pinned");
}

TEST_F(ViewerHudScreenTest, AnnouncesFilesDraggedOverTheWindow) {
  for (const QSize size : {QSize(900, 620), QSize(1180, 760)}) {
    open(size);
    shoot("live");
    engine.emitEvent({{"type", "drag_hover"}, {"active", true}, {"fileCount", 3}});
    QTest::qWait(50);
    EXPECT_TRUE(item("dropOverlay")->isVisible());
    shoot("drop-overlay");
    engine.emitEvent({{"type", "drag_hover"}, {"active", false}, {"fileCount", 0}});
    QTest::qWait(50);
    EXPECT_FALSE(item("dropOverlay")->isVisible());
    root.reset();
    QTest::qWait(50);
  }
}

TEST_F(ViewerHudScreenTest, APinchAtOneToOneZoomsThePictureAndTheRemoteComputerAndClicksStillLandOnThePixel) {
  open({1180, 760});
  session->setOneToOne(true);
  QTest::qWait(100);
  QObject* view = root->findChild<QObject*>("oneToOneView");
  ASSERT_NE(view, nullptr);
  const auto gesture = [&](Qt::NativeGestureType type, double step) {
    QNativeGestureEvent zoom(type, QPointingDevice::primaryPointingDevice(), 2, {590, 380}, {590, 380},
                             window.mapToGlobal(QPoint(590, 380)), step, {});
    QCoreApplication::sendEvent(&window, &zoom);
  };
  const auto pinch = [&](double step) { gesture(Qt::ZoomNativeGesture, step); };
  const QStringList zoomIn{"key 17 down", "wheel 120 0", "key 17 up"};
  engine.forgetCalls();
  gesture(Qt::BeginNativeGesture, 0);
  pinch(0.5);
  QTest::qWait(50);
  EXPECT_DOUBLE_EQ(view->property("zoom").toDouble(), 1.5);
  EXPECT_EQ(inputLines(engine), zoomIn) << "the remote computer sees its zoom gesture too";
  shoot("one-to-one-zoomed");
  engine.forgetCalls();

  // The 1920 x 1080 picture at 1.5, the pinch's point kept where it was: the remote (590, 380).
  QTest::mouseClick(&window, Qt::LeftButton, {}, {590, 380});
  const QString at =
      QStringLiteral("%1 %2").arg(std::lround(590.0 / 1920 * 65535)).arg(std::lround(380.0 / 1080 * 65535));
  EXPECT_TRUE(inputLines(engine).contains("button 1 down " + at))
      << inputLines(engine).join(", ").toStdString();

  engine.forgetCalls();
  pinch(9);
  EXPECT_DOUBLE_EQ(view->property("zoom").toDouble(), 2.5);
  EXPECT_EQ(inputLines(engine), zoomIn) << "the remote zoom has no local limit";
  pinch(0.002);  // the total scale moves from 15 to 15.03
  EXPECT_EQ(inputLines(engine), zoomIn) << "a change of 0.04 or less is no remote step";
  engine.forgetCalls();
  for (int i = 0; i < 6; ++i) pinch(-0.5);
  EXPECT_DOUBLE_EQ(view->property("zoom").toDouble(), 0.8);
  EXPECT_EQ(inputLines(engine).filter("wheel 65416 0").size(), 6) << "each shrinking step zooms out";
}

}  // namespace
}  // namespace quorvane::test
