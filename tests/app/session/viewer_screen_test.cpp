/*
 * Drives the session's viewer screen in a window with synthetic pointer and key input, and checks
 * what reaches the engine, where things are laid out and how the screen is left. An engine double
 * records the calls it gets and pushes statistics events, while a texture registry hands the
 * screen a still picture. A typical test opens a scene, emits live statistics, waits for the veil
 * to go and only then expects input to pass. The recorded calls are shared state, so tests forget
 * them before the step they measure. One test runs another in a child process that has a graphics
 * API.
 */
#include <QtQml/qqmlextensionplugin.h>
#include <gtest/gtest.h>

#include <QDir>
#include <QPainter>
#include <QSGRendererInterface>
#include <QTest>
#include <cmath>
#include <memory>

#include "app/bridge/texture_registry.h"
#include "app/services/remote_engine.h"
#include "app/session/viewer_session.h"
#include "engine_calls.h"
#include "session_scene.h"
#include "support/desktop/desktop.h"

// Statically linked QML plugins have to be named in the program, or the QML engine cannot find the
// modules that the scenes below import.
Q_IMPORT_QML_PLUGIN(Quorvane_DesignPlugin)
Q_IMPORT_QML_PLUGIN(Quorvane_BridgePlugin)
Q_IMPORT_QML_PLUGIN(Quorvane_SessionPlugin)

namespace quorvane::test {
namespace {

using app::ViewerSession;

// At 16:9 the picture fills an 800 x 450 window exactly, at half scale, so clicks there need no
// allowance for bars.
constexpr int kRemoteWidth = 1600;
constexpr int kRemoteHeight = 900;
/// Set for a test run under `VeilOnScreen`, on an X server with Mesa's GL.
constexpr const char* kVeilChild = "QUORVANE_VEIL_CHILD";

/// A remote desktop's picture: four coloured quarters and a grid, so that placement shows.
class DesktopPicture final : public app::ExternalTexture {
 public:
  DesktopPicture() : image_(kRemoteWidth, kRemoteHeight, QImage::Format_RGB32) {
    QPainter painter(&image_);
    const QColor quarters[] = {QColor(40, 90, 160), QColor(60, 140, 90), QColor(170, 110, 40),
                               QColor(120, 60, 140)};
    for (int i = 0; i < 4; ++i) {
      // The column is i % 2 and the row i / 2: for i = 3 the corner is (800, 450), the lower right
      // quarter.
      painter.fillRect((i % 2) * kRemoteWidth / 2, (i / 2) * kRemoteHeight / 2, kRemoteWidth / 2,
                       kRemoteHeight / 2, quarters[i]);
    }
    // The grid goes on after the quarters, which would cover it, and its pen is translucent so
    // that their colours still show through.
    painter.setPen(QColor(255, 255, 255, 90));
    for (int x = 0; x < kRemoteWidth; x += 100) painter.drawLine(x, 0, x, kRemoteHeight);
    for (int y = 0; y < kRemoteHeight; y += 100) painter.drawLine(0, y, kRemoteWidth, y);
  }
  // QImage shares its pixels until one side writes, so returning it by value copies no pixel data
  // here.
  QImage copyLatestPicture() override { return image_; }
  app::PicturePlanes copyLatestPlanes() override { return app::PicturePlanes::fromImage(image_); }

 private:
  QImage image_;
};

// The shortcut and the text input are rivals for the keyboard: one test checks that Ctrl+K leaves
// paletteOpened false, another moves the focus to localPanel. Tests find the items by objectName,
// so those names have to stay.
const QByteArray kScene = R"(
import QtQuick
import Quorvane.Session

Item {
    property bool paletteOpened: false
    Shortcut { sequence: "Ctrl+K"; onActivated: paletteOpened = true }
    ViewerScreen {
        objectName: "screen"
        anchors.fill: parent
        deviceId: "123 456 789"
        password: "secret"
        displayName: "书房电脑"
        autoConnect: true
    }
    TextInput { objectName: "localPanel"; width: 10; height: 10 }
}
)";

QVariantMap liveStats() {
  return {{"connected", true},
          {"statusText", "已连接"},
          {"fps", 60},
          {"rttMs", 12},
          {"isRelay", false},
          {"videoWidth", kRemoteWidth},
          {"videoHeight", kRemoteHeight}};
}

// The screen in a real window with real pointer and key events, over an engine that answers as
// the real one and shows a known picture.
class ViewerScreenTest : public testing::Test {
 protected:
  // The registry has to be the current instance and hold the picture before a scene opens, because
  // the screen learns the texture id from the engine's answer and needs a picture behind it.
  void SetUp() override {
    qputenv("QUORVANE_UNDER_TEST", "1");
    app::TextureRegistry::setInstance(&registry);
    textureId = registry.registerTexture(&picture);
    // The id is captured by value: the engine double is only referred to by the fixture, so its
    // answer must not depend on the fixture's own members.
    engine.answer("getTextureId", [id = textureId](const QVariant&) { return app::MethodAnswer::of(id); });
    QDir().mkpath(QStringLiteral(QUORVANE_SCREENSHOTS));
  }

  // The scene goes first, since it may still draw the picture; only then is the texture withdrawn
  // and the registry, a member of this fixture, taken out of its global place.
  void TearDown() override {
    root.reset();
    registry.unregisterTexture(textureId);
    app::TextureRegistry::setInstance(nullptr);
  }

  // Replaces any earlier scene and takes the session from the new one, which makes older session
  // pointers stale. A failed assertion ends only this method, not the test that called it.
  void open(QSize size) {
    root = showScene(qml, window, kScene, size);
    session = sessionOf(root.get());
    ASSERT_NE(session, nullptr);
    QTest::qWait(50);
  }

  // Searches below the root and not the root itself, and gives null when no object has the name.
  QObject* find(const char* name) { return root->findChild<QObject*>(QString::fromLatin1(name)); }

  /// Scrolls the 1:1 view to show the picture from (x, y).
  void panOneToOne(double x, double y) {
    QObject* view = find("oneToOneView");
    ASSERT_NE(view, nullptr);
    view->setProperty("contentX", x);
    view->setProperty("contentY", y);
    QTest::qWait(50);
  }

  // Needs open() first. A single event makes the session live, but the veil takes time to fade, so
  // this waits up to five seconds for it to be gone before a test sends input.
  void goLive() {
    engine.emitEvent(liveStats());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !session->veilPresent(); }, 5000));
    QTest::qWait(50);
  }

  // The window's size is part of the file name, as in live-900x620.png, so that one state shot at
  // two sizes gives two files.
  void shoot(const QString& name) {
    const QImage image = window.grabWindow();
    image.save(QStringLiteral("%1/%2-%3x%4.png")
                   .arg(QStringLiteral(QUORVANE_SCREENSHOTS), name)
                   .arg(window.width())
                   .arg(window.height()));
  }

  // Forgets earlier calls first, so the lines returned belong to this click alone. They are read
  // without a wait: input that the screen sent later would be missed.
  QStringList clickAt(QPoint at) {
    engine.forgetCalls();
    QTest::mouseClick(&window, Qt::LeftButton, {}, at);
    return inputLines(engine);
  }

  EngineDouble& engine = sessionEngine();
  // Members are destroyed in reverse order, so the scene goes before its window, the window before
  // the QML engine, and the picture and registry after all of them. Keep this order when adding
  // members.
  app::TextureRegistry registry;
  DesktopPicture picture;
  QQmlEngine qml;
  QQuickWindow window;
  std::unique_ptr<QQuickItem> root;
  // Owned by the scene: it is valid only while root holds the scene that it came from.
  ViewerSession* session = nullptr;
  qint64 textureId = -1;
};

TEST_F(ViewerScreenTest, ClicksLandOnThePixelFittedLetterboxedAndAtOneToOne) {
  // Each click aims at the remote pixel (400, 450): a quarter across, half down. The pointer
  // hovers there first.
  const QStringList expected{"move 16384 32768", "move 16384 32768", "button 1 down 16384 32768",
                             "move 16384 32768", "button 1 up 16384 32768"};
  open({800, 450});
  goLive();
  EXPECT_EQ(clickAt({200, 225}), expected) << "fitted";

  // The root item does not follow the window by itself, so both are resized. The picture stays 800
  // x 450 in the 1000 wide window and leaves a bar of 100 on each side: x = 300 is 200 into the
  // picture, again a quarter.
  window.resize(1000, 450);
  root->setSize({1000, 450});
  QTest::qWait(50);
  EXPECT_EQ(clickAt({300, 225}), expected) << "bars left and right";

  session->setOneToOne(true);
  QTest::qWait(50);
  // With the view scrolled to (300, 200), a click at (100, 250) is over remote pixel (400, 450),
  // the same target as before.
  panOneToOne(300, 200);
  EXPECT_EQ(clickAt({100, 250}), expected) << "1:1, panned";
}

// The statistics tell of a new size only every half second: until then, the picture drawn is the
// one that clicks land on.
TEST_F(ViewerScreenTest, ClicksFollowThePictureDrawnBeforeTheStatisticsTellOfItsSize) {
  open({800, 450});
  QVariantMap stats = liveStats();
  // Were clicks placed by this size, the picture would be taken as 562.5 wide with bars of 118.75,
  // and x = 200 would land at about 0.144 of the width instead of 0.25.
  stats["videoWidth"] = 1280;
  stats["videoHeight"] = 1024;
  engine.emitEvent(stats);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !session->veilPresent(); }, 5000));
  QTest::qWait(50);
  // The 1600 x 900 picture fills the window: a quarter across and half down is (200, 225).
  EXPECT_EQ(clickAt({200, 225}),
            (QStringList{"move 16384 32768", "move 16384 32768", "button 1 down 16384 32768",
                         "move 16384 32768", "button 1 up 16384 32768"}));
}

TEST_F(ViewerScreenTest, TheOneToOnePictureSitsOnWholePixelsCentredOrPanned) {
  const auto onWholePixels = [&] {
    const QPointF corner = qobject_cast<QQuickItem*>(find("actualSize"))->mapToScene({0, 0});
    return corner == QPointF(std::round(corner.x()), std::round(corner.y()));
  };
  // The odd surplus is the point: centring 1600 in 1701 and 900 in 951 gives (50.5, 25.5), which
  // has to be rounded to keep the picture's pixels sharp.
  open({kRemoteWidth + 101, kRemoteHeight + 51});
  goLive();
  session->setOneToOne(true);
  QTest::qWait(50);
  EXPECT_TRUE(onWholePixels()) << "centred";

  window.resize(900, 620);
  root->setSize({900, 620});
  QTest::qWait(50);
  // A fractional scroll position would put the corner at (-120.5, -80.25) unless it is rounded.
  panOneToOne(120.5, 80.25);
  EXPECT_TRUE(onWholePixels()) << "panned";
}

// A picture larger than the window: a quick drag pans the 1:1 view and tells the remote computer
// nothing, and a press held a moment drags on the remote computer from beginning to end.
TEST_F(ViewerScreenTest, TheOneToOneViewPansOnAQuickDragAndAHeldOneDragsTheRemote) {
  open({900, 620});
  goLive();
  session->setOneToOne(true);
  QTest::qWait(50);
  auto* view = qobject_cast<QQuickItem*>(find("oneToOneView"));
  ASSERT_NE(view, nullptr);
  // Ten steps of (-30, -20) lead from (600, 400) to (300, 200). The picture is 700 wider than the
  // window, so the view has room to scroll by the whole drag. Only the hold before the first step
  // differs between the two runs.
  const auto drag = [&](int holdMs) {
    engine.forgetCalls();
    QTest::mousePress(&window, Qt::LeftButton, {}, {600, 400});
    QTest::qWait(holdMs);
    for (int step = 1; step <= 10; ++step) {
      QTest::mouseMove(&window, {600 - 30 * step, 400 - 20 * step}, 10);
    }
    QTest::mouseRelease(&window, Qt::LeftButton, {}, {300, 200}, 10);
    QTest::qWait(50);
    return inputLines(engine);
  };

  const QStringList quick = drag(0);
  EXPECT_GT(view->property("contentX").toDouble(), 100);
  EXPECT_FALSE(quick.join(' ').contains("button")) << quick.join(", ").toStdString();

  // Back at the origin, so that a contentX of exactly 0 after the held drag proves that it did not
  // pan.
  panOneToOne(0, 0);
  const QStringList held = drag(400);
  EXPECT_EQ(view->property("contentX").toDouble(), 0);
  EXPECT_EQ(held.filter("button").size(), 2) << held.join(", ").toStdString();
  ASSERT_FALSE(held.isEmpty());
  EXPECT_TRUE(held.filter("button").front().startsWith("button 1 down"));
  EXPECT_TRUE(held.filter("button").back().startsWith("button 1 up"));
  EXPECT_GE(held.filter("move").size(), 10);

  // A click still lands.
  engine.forgetCalls();
  QTest::mouseClick(&window, Qt::LeftButton, {}, {450, 300});
  // The wait is as long as the hold above, so a second press sent late would be counted too.
  QTest::qWait(400);
  EXPECT_EQ(inputLines(engine).filter("button").size(), 2) << inputLines(engine).join(", ").toStdString();
}

TEST_F(ViewerScreenTest, TabEscapeAndTheShortcutsGoToTheRemoteComputer) {
  open({900, 620});
  goLive();
  engine.forgetCalls();
  QTest::keyClick(&window, Qt::Key_Tab);
  QTest::keyClick(&window, Qt::Key_Escape);
  QTest::keyClick(&window, Qt::Key_K, Qt::ControlModifier);
  // QTest sends the Ctrl key's own press and release around K, which is why the last key gives
  // four lines. The order matters: the remote computer must see Ctrl go down first and come up
  // last.
  EXPECT_EQ(inputLines(engine), (QStringList{"key 9 down", "key 9 up", "key 27 down", "key 27 up",
                                             "key 17 down", "key 75 down", "key 75 up", "key 17 up"}));
  EXPECT_FALSE(root->property("paletteOpened").toBool());
}

TEST_F(ViewerScreenTest, NothingStaysHeldWhenALocalPanelTakesTheFocus) {
  open({900, 620});
  goLive();
  QTest::keyPress(&window, Qt::Key_Shift);
  QTest::mousePress(&window, Qt::LeftButton, {}, QPoint(450, 310));
  engine.forgetCalls();
  // The release is expected at once, with no turn of the event loop: a key or button let go later
  // would go to the panel and leave the remote side holding it.
  qobject_cast<QQuickItem*>(find("localPanel"))->forceActiveFocus();
  EXPECT_EQ(inputLines(engine), (QStringList{"button 1 up 32768 32768", "key 16 up"}));
  engine.forgetCalls();
  QTest::keyClick(&window, Qt::Key_A);
  EXPECT_TRUE(inputLines(engine).isEmpty()) << "the panel's keys stay here";
  // Ends the press and the key still held in the window; nothing is expected of them.
  QTest::mouseRelease(&window, Qt::LeftButton, {}, QPoint(450, 310));
  QTest::keyRelease(&window, Qt::Key_Shift);
}

TEST_F(ViewerScreenTest, UntilTheSessionIsLiveThePointerReachesNoRemoteComputer) {
  open({900, 620});
  // In a 900 x 620 window the picture is about 506 high and spans y from 57 to 563, so this point
  // lies on it and an empty result is not due to the bars.
  const QPoint onPicture(200, 450);
  EXPECT_TRUE(clickAt(onPicture).isEmpty()) << "connecting";
  QTest::mouseMove(&window, {300, 400});
  EXPECT_TRUE(inputLines(engine).isEmpty()) << "connecting, hovering";

  engine.emitEvent({{"connected", false}, {"statusText", "设备密码错误"}, {"failed", true}});
  QTest::qWait(50);
  EXPECT_TRUE(clickAt(onPicture).isEmpty()) << "failed";

  goLive();
  EXPECT_FALSE(clickAt(onPicture).isEmpty()) << "live";
}

TEST_F(ViewerScreenTest, ShowsEachStateAtTheSmallestAndDefaultSizes) {
  for (const QSize size : {QSize(900, 620), QSize(1180, 760)}) {
    // The count of connects below is exact, so calls left by the previous size must not be in it.
    engine.forgetCalls();
    open(size);
    auto* capsule = qobject_cast<QQuickItem*>(find("capsule"));
    ASSERT_NE(capsule, nullptr);
    QTest::qWait(400);  // the capsule glides to its place
    EXPECT_NEAR(capsule->y() + capsule->height() / 2, size.height() / 2.0, 1) << "centred while connecting";
    shoot(QStringLiteral("connecting"));

    engine.emitEvent({{"connected", false}, {"statusText", "设备密码错误"}, {"failed", true}});
    QTest::qWait(1500);
    EXPECT_EQ(session->capsuleMode(), ViewerSession::Error);
    shoot(QStringLiteral("error"));

    session->retry();
    QTest::qWait(50);
    // One connect from opening the screen and one from the retry.
    EXPECT_EQ(engine.callsOf("connectP2p").size(), 2);
    goLive();
    QTest::qWait(400);
    EXPECT_LT(capsule->y(), size.height() / 4.0) << "at the top while live";
    shoot(QStringLiteral("live"));
    // Ends this size's session before the next scene opens in the same window.
    root.reset();
    QTest::qWait(50);
  }
}

// An assist-link session comes with no device code: nothing connects from the screen, the capsule
// flies from no card, and the veil is the dark gradient, lightest a little above the centre.
TEST(VeilOnScreen, IsTheDarkGradientWhereAGraphicsApiDrawsIt) {
  // Runs the named test in a process of its own, so renaming that test means changing this string
  // too.
  const ChildRun child =
      rerunOnGlDesktop("ViewerScreenTest.WithoutADeviceCodeTheVeilIsTheDarkGradient", {{kVeilChild, "1"}});
  EXPECT_EQ(child.status, 0) << child.output;
  // The status alone is not enough: GoogleTest can also end with 0 when the filter matches no
  // test.
  EXPECT_NE(child.output.find("[  PASSED  ] 1 test"), std::string::npos) << child.output;
}

TEST_F(ViewerScreenTest, WithoutADeviceCodeTheVeilIsTheDarkGradient) {
  // No picture yet: only the veil shows.
  engine.answer("getTextureId", [](const QVariant&) { return app::MethodAnswer::of(-1); });
  root = showScene(qml, window, R"(
import QtQuick
import Quorvane.Session

ViewerScreen { objectName: "screen"; anchors.fill: parent; displayName: "书房电脑" }
)",
                   {900, 620});
  session = sessionOf(root.get());
  ASSERT_NE(session, nullptr);
  QTest::qWait(400);
  EXPECT_TRUE(engine.callsOf("connectP2p").isEmpty());
  EXPECT_EQ(find("capsule")->property("heroTag"), QString());
  auto* gradient = qobject_cast<QQuickItem*>(find("veilGradient"));
  ASSERT_NE(gradient, nullptr);
  EXPECT_TRUE(gradient->isVisible());

  // The software renderer draws no shader effects, so the picture is looked at only where a
  // graphics API draws it: under `VeilOnScreen`, on an X server of its own.
  if (window.rendererInterface()->graphicsApi() == QSGRendererInterface::Software) {
    // In the child run a software renderer is a failure; otherwise the gradient would go unchecked
    // and the test would still pass.
    EXPECT_TRUE(qEnvironmentVariableIsEmpty(kVeilChild)) << "no graphics API on the X server";
    return;
  }
  const QImage image = window.grabWindow();
  // The window's centre is at y = 310, so this sample is 60 above it. It has to beat points near
  // all four edges by more than 2 grey levels, and be no darker than a point 90 below the centre.
  const int lit = qGray(image.pixel(450, 250));
  for (const QPoint edge : {QPoint(10, 250), QPoint(889, 250), QPoint(450, 10), QPoint(450, 609)}) {
    EXPECT_GT(lit, qGray(image.pixel(edge)) + 2) << edge.x() << "," << edge.y();
  }
  EXPECT_GE(lit, qGray(image.pixel(450, 400))) << "lightest above the centre";
}

TEST_F(ViewerScreenTest, PushedOnAPageStackItClosesItsPageWhenLeft) {
  root = showScene(qml, window, R"(
import QtQuick
import Quorvane.Design
import Quorvane.Session

QvPageStack {
    id: stack
    Component { id: home; Item {} }
    Component { id: viewer; ViewerScreen {} }
    Component.onCompleted: {
        push(home)
        push(viewer, { objectName: "screen", deviceId: "123456789", password: "secret", displayName: "书房电脑", autoConnect: true }, true)
    }
}
)",
                   {900, 620});
  ASSERT_NE(root, nullptr);
  // The page and its session are made by the stack, so both are waited for instead of being read
  // straight after loading.
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return root->property("depth").toInt() == 2 && sessionOf(root.get()); }, 2000));
  session = sessionOf(root.get());
  EXPECT_EQ(engine.callsOf("connectP2p").size(), 1);
  engine.emitEvent(liveStats());
  engine.forgetCalls();

  session->disconnectAndBack();
  // The second call stands for an impatient second click: it must neither disconnect again nor pop
  // another page.
  session->disconnectAndBack();
  ASSERT_TRUE(QTest::qWaitFor([&] { return root->property("depth").toInt() == 1; }, 3000));
  // The depth falls before the page itself is destroyed, hence two waits. The session pointer must
  // not be used after this one.
  ASSERT_TRUE(QTest::qWaitFor([&] { return sessionOf(root.get()) == nullptr; }, 3000)) << "the page is gone";
  EXPECT_EQ(engine.callsOf("disconnect").size(), 2) << "one on leaving, one when the page went";
  EXPECT_EQ(engine.callsOf("hudDismissCard").size(), 1);
}

}  // namespace
}  // namespace quorvane::test
