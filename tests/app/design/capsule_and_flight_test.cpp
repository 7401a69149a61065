#include <gtest/gtest.h>

#include <QTest>

#include "app/design/app_theme.h"
#include "app/design/capsule_look.h"
#include "app/design/layout_rules.h"
#include "qml_scene.h"

namespace quorvane::app::design {
namespace {

constexpr int kPatienceMs = 20000;

TEST(SessionCapsule, KeysLabelsAndColoursFollowTheMode) {
  EXPECT_EQ(QvCapsuleLook::heroTagFor(QStringLiteral("  123456789 ")),
            QStringLiteral("qv_session_capsule_123456789"));
  EXPECT_EQ(QvCapsuleLook::wallpaperTagFor(QStringLiteral(" 123456789 ")),
            QStringLiteral("device_wallpaper_ 123456789 "));
  EXPECT_EQ(QvCapsuleLook::idleLabel(false, {}), QStringLiteral("设备离线"));
  EXPECT_EQ(QvCapsuleLook::idleLabel(true, {}), QStringLiteral("进入桌面"));
  EXPECT_EQ(QvCapsuleLook::idleLabel(true, QStringLiteral("连接")), QStringLiteral("连接"));
  using Mode = QvSessionCapsuleMode::Mode;
  EXPECT_EQ(QvCapsuleLook::contentKey(Mode::Idle, false, {}, {}, true, false, false),
            QStringLiteral("idle_false_设备离线"));
  EXPECT_EQ(QvCapsuleLook::contentKey(Mode::Error, true, {}, QStringLiteral("超时"), true, false, false),
            QStringLiteral("error_超时"));
  EXPECT_EQ(QvCapsuleLook::contentKey(Mode::LiveCompact, true, {}, {}, true, true, false),
            QStringLiteral("live_true_true_false"));
  EXPECT_EQ(QvCapsuleLook::liveDotColor(true).rgba(), 0xFFF59E0Bu);
  EXPECT_EQ(QvCapsuleLook::metricsColor(true, false).rgba(), 0xFFFDE68Au);
  EXPECT_EQ(QvCapsuleLook::metricsColor(false, true).rgba(), 0xFF34D399u);
  EXPECT_EQ(QvCapsuleLook::metricsColor(false, false).rgba(), 0xFFE4E4E7u);
  EXPECT_FALSE(QvCapsuleLook::showsSparkline(true, 1));
  EXPECT_TRUE(QvCapsuleLook::showsSparkline(true, 2));
  EXPECT_FALSE(QvCapsuleLook::showsSparkline(false, 5));
  const auto padding = QvCapsuleLook::padding(Mode::LiveCompact, true);
  EXPECT_DOUBLE_EQ(padding.value("vertical").toDouble(), 6);
}

// The capsule learns a new content key a moment before its new mode, within one turn of the loop.
const QByteArray kContentSwapScene = R"(
import QtQuick
import Quorvane.Design
Item {
    property string mode: "connecting"
    property string key: "connecting"
    QvCapsuleContent { objectName: "connecting"; active: parent.mode === "connecting"
        shownKey: parent.key; Text { text: "正在连接" } }
    QvCapsuleContent { objectName: "error"; active: parent.mode === "error"
        shownKey: parent.key; Text { text: "连接失败" } }
}
)";

TEST(SessionCapsule, TheOutgoingContentFadesOutEvenWhenItsKeyChangesToo) {
  QmlScene scene(kContentSwapScene);
  QObject* connecting = scene.find("connecting");
  QObject* error = scene.find("error");
  ASSERT_TRUE(QTest::qWaitFor([&] { return connecting->property("opacity").toDouble() == 1; }, kPatienceMs));
  scene.root()->setProperty("key", "error");
  scene.root()->setProperty("mode", "error");
  ASSERT_TRUE(QTest::qWaitFor([&] { return error->property("opacity").toDouble() == 1; }, kPatienceMs));
  QTest::qWait(300);
  EXPECT_EQ(connecting->property("opacity").toDouble(), 0) << "both contents show at once";
}

TEST(SessionCapsule, FlightFadesTheSourceOutEarlyAndTheDestinationInLate) {
  const auto at = [](double p) { return QvCapsuleLook::flightOpacities(p); };
  EXPECT_DOUBLE_EQ(at(0).value("from").toDouble(), 1);
  EXPECT_DOUBLE_EQ(at(0.45).value("from").toDouble(), 0);
  EXPECT_DOUBLE_EQ(at(0.35).value("to").toDouble(), 0);
  EXPECT_NEAR(at(0.675).value("to").toDouble(), 0.5, 1e-9);
  EXPECT_DOUBLE_EQ(at(1).value("to").toDouble(), 1);
}

TEST(SharedElementFlight, ArcStartsAndEndsOnTheTwoRectangles) {
  const QRectF card(40, 300, 120, 68), viewer(0, 0, 1280, 720);
  EXPECT_EQ(arcRect(card, viewer, 0), card);
  EXPECT_EQ(arcRect(card, viewer, 1), viewer);
  const QRectF half = arcRect(card, viewer, 0.5);
  EXPECT_DOUBLE_EQ(half.width(), (120 + 1280) / 2.0);
  // The centre leaves the straight line between the two centres: it travels on an arc.
  const QPointF a = card.center(), b = viewer.center(), c = half.center();
  const double cross = (b.x() - a.x()) * (c.y() - a.y()) - (b.y() - a.y()) * (c.x() - a.x());
  EXPECT_GT(std::abs(cross), 1000);
}

const QByteArray kFlightScene = R"(
import QtQuick
import Quorvane.Design
Item {
    id: scene
    property var viewer: null
    Rectangle { id: backdrop; anchors.fill: parent; color: "#202020" }
    QvPageStack {
        id: stack
        objectName: "stack"
        anchors.fill: parent
        Component.onCompleted: push(cards, {}, false)
    }
    Component {
        id: cards
        Item {
            DeviceWallpaperHero {
                objectName: "cardWallpaper"
                x: 40; y: 200; width: 120; height: 68; radius: 11; showStatus: true
                device: ({ deviceId: "123456789", online: true, wallpaperB64: "" })
                coverProgress: stack.coverProgress
            }
        }
    }
    Component {
        id: viewerPage
        Item {
            DeviceWallpaperHero {
                objectName: "viewerWallpaper"
                anchors.fill: parent; radius: 0; flightFromRadius: 11; flightToRadius: 0
                device: ({ deviceId: "123456789", online: true, wallpaperB64: "" })
            }
        }
    }
    function openViewer() { viewer = stack.push(viewerPage, {}, true) }
    function flights() { return stack.flightList.length }
}
)";

TEST(SharedElementFlight, TheWallpaperFliesIntoTheViewerAndTheBadgeFades) {
  QmlScene scene(kFlightScene, {640, 400});
  QMetaObject::invokeMethod(scene.root(), "openViewer");
  QVariant flights;
  QMetaObject::invokeMethod(scene.root(), "flights", Q_RETURN_ARG(QVariant, flights));
  EXPECT_EQ(flights.toInt(), 1);
  auto* stack = scene.find("stack");
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return stack->property("coverProgress").toDouble() >= 0.25; }, kPatienceMs));
  // What flies is the device's wallpaper laid out afresh in the flying rectangle, so its picture
  // keeps its proportions instead of the viewer's being squeezed into a card-shaped box.
  auto* flying = scene.root()->findChild<QQuickItem*>(QStringLiteral("flyingWallpaper"));
  ASSERT_NE(flying, nullptr);
  auto* flight = flying->parentItem()->parentItem()->parentItem();
  EXPECT_TRUE(flying->isVisible());
  EXPECT_DOUBLE_EQ(flying->width(), flight->width());
  EXPECT_DOUBLE_EQ(flying->height(), flight->height());
  EXPECT_LT(flight->width(), 640) << "caught mid-flight";
  EXPECT_EQ(flying->property("device").toMap().value("deviceId").toString(), QStringLiteral("123456789"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !stack->property("busy").toBool(); }, kPatienceMs));
  QMetaObject::invokeMethod(scene.root(), "flights", Q_RETURN_ARG(QVariant, flights));
  EXPECT_EQ(flights.toInt(), 0);
  EXPECT_DOUBLE_EQ(stack->property("coverProgress").toDouble(), 1);
  auto* viewer = qvariant_cast<QQuickItem*>(scene.root()->property("viewer"));
  ASSERT_NE(viewer, nullptr);
  EXPECT_DOUBLE_EQ(viewer->opacity(), 1);
}

TEST(SharedElementFlight, ABlankDeviceIdTakesNoPart) {
  QmlScene scene(R"(
import QtQuick
import Quorvane.Design
DeviceWallpaperHero { objectName: "hero"; width: 120; height: 68; device: ({ deviceId: "   ", online: false }) }
)");
  auto* hero = scene.root()->findChild<QQuickItem*>(QStringLiteral("qvHero"));
  ASSERT_NE(hero, nullptr);
  EXPECT_TRUE(hero->property("tag").toString().isEmpty());
  EXPECT_TRUE(scene.read("hero", "usingFallback").toBool());
}

TEST(Card, PressShrinksByItsSizeAndTheTintOutlastsTheRelease) {
  QmlScene scene(R"(
import QtQuick
import Quorvane.Design
Item {
    property int taps: 0
    QvCard { objectName: "card"; x: 20; y: 20; width: 320; height: 80; interactive: true; onTapped: parent.taps += 1 }
    QvCard { objectName: "still"; x: 20; y: 200; width: 100; height: 40 }
}
)");
  auto* card = qobject_cast<QQuickItem*>(scene.find("card"));
  scene.click(scene.centreOf("card"));
  EXPECT_EQ(scene.root()->property("taps").toInt(), 1);
  EXPECT_DOUBLE_EQ(card->property("pressScale").toDouble(), 0.99);  // 320 wide
  EXPECT_FALSE(card->property("pressed").toBool());
  EXPECT_TRUE(card->property("highlighted").toBool());
  ASSERT_TRUE(QTest::qWaitFor([&] { return !card->property("highlighted").toBool(); }, kPatienceMs));

  scene.click(scene.centreOf("still"));
  EXPECT_DOUBLE_EQ(scene.read("still", "scale").toDouble(), 1);
  EXPECT_FALSE(scene.read("still", "activeFocusOnTab").toBool());
  EXPECT_TRUE(card->property("activeFocusOnTab").toBool());

  card->forceActiveFocus();
  scene.press(Qt::Key_Space);
  scene.press(Qt::Key_Return);
  EXPECT_EQ(scene.root()->property("taps").toInt(), 3) << "the keys act as taps";
}

TEST(GroupedCard, PutsADividerBetweenEveryTwoRowsAndNoneAroundThem) {
  QmlScene scene(R"(
import QtQuick
import Quorvane.Design
Column {
    QvGroupedCard { objectName: "one"; width: 300; rows: [ QvListTile { objectName: "row"; title: "a" } ] }
    QvGroupedCard {
        objectName: "three"
        width: 300
        rows: [ QvListTile { objectName: "row"; title: "a" }, QvListTile { title: "b" }, QvListTile { title: "c" } ]
    }
}
)");
  for (const auto& [name, rows] : {std::pair{"one", 1}, std::pair{"three", 3}}) {
    SCOPED_TRACE(name);
    auto* card = qobject_cast<QQuickItem*>(scene.find(name));
    const QList<QQuickItem*> dividers = card->findChildren<QQuickItem*>(QStringLiteral("qvGroupedDivider"));
    ASSERT_EQ(dividers.size(), rows - 1);
    // Top to bottom the column alternates row, divider, row, and ends on a row inside the card.
    auto* firstRow = card->findChild<QQuickItem*>(QStringLiteral("row"));
    ASSERT_NE(firstRow, nullptr);
    const QList<QQuickItem*> stacked = firstRow->parentItem()->childItems();
    ASSERT_EQ(stacked.size(), 2 * rows - 1);
    for (qsizetype i = 0; i < stacked.size(); ++i) {
      EXPECT_EQ(stacked[i]->objectName() == QStringLiteral("qvGroupedDivider"), i % 2 == 1) << i;
      if (i > 0) {
        EXPECT_GE(stacked[i]->y(), stacked[i - 1]->y() + stacked[i - 1]->height() - 0.01) << i;
      }
    }
    EXPECT_LE(stacked.back()->y() + stacked.back()->height(), card->height() + 0.01);
  }
}

TEST(ErrorShake, ShakesOnANewTriggerOnly) {
  QmlScene scene(R"(
import QtQuick
import Quorvane.Design
QvErrorShake { objectName: "shake"; trigger: 2; Rectangle { width: 40; height: 20 } }
)");
  auto* shake = scene.find("shake");
  const auto running = [&] { return shake->property("shaking").toBool(); };
  EXPECT_FALSE(running());  // the first showing does not shake
  shake->setProperty("trigger", 3);
  EXPECT_TRUE(running());
  ASSERT_TRUE(QTest::qWaitFor([&] { return !running(); }, kPatienceMs));
  shake->setProperty("trigger", 3);
  EXPECT_FALSE(running());
  shake->setProperty("trigger", -1);
  EXPECT_FALSE(running());
}

const QByteArray kGlassScene = R"(
import QtQuick
import Quorvane.Design
Item {
    QvFloatingSurface { objectName: "floating"; width: 200; height: 60 }
    QvFloatingSurface { objectName: "unshadowed"; y: 80; width: 200; height: 60; shadows: [] }
    QvDialogFrame { objectName: "dialog"; anchors.fill: parent }
}
)";

/// The shadows that the glass's own shadow item casts, as "AARRGGBB x y blur" each.
QStringList castShadows(QmlScene& scene, const char* glass) {
  QStringList cast;
  for (QQuickItem* item : qobject_cast<QQuickItem*>(scene.find(glass))->findChildren<QQuickItem*>()) {
    if (QString::fromLatin1(item->metaObject()->className()) !=
        QLatin1String("quorvane::app::design::QvShadow"))
      continue;
    for (const QVariant& shadow : item->property("shadows").toList()) {
      const QVariantMap map = shadow.toMap();
      cast.append(QStringLiteral("%1 %2 %3 %4")
                      .arg(map["color"].value<QColor>().rgba(), 8, 16, QLatin1Char('0'))
                      .arg(map["x"].toDouble())
                      .arg(map["y"].toDouble())
                      .arg(map["blur"].toDouble())
                      .toUpper());
    }
    break;
  }
  return cast;
}

TEST(Glass, SurfacesCastTheSharedShadowsOfTheirTheme) {
  AppTheme& theme = AppTheme::instance();
  const int mode = theme.themeMode();
  QmlScene scene(kGlassScene, {480, 360});
  // Float: black 0x2E dark, 0x0F light, (0, 4), blur 24; high: 0x4A and 0x14, (0, 10), blur 64.
  const struct {
    int mode;
    const char* floating;
    const char* high;
  } cases[] = {{AppTheme::Dark, "2E000000 0 4 24", "4A000000 0 10 64"},
               {AppTheme::Light, "0F000000 0 4 24", "14000000 0 10 64"}};
  for (const auto& expected : cases) {
    theme.setThemeMode(expected.mode);
    QCoreApplication::processEvents();
    EXPECT_EQ(castShadows(scene, "floating"), QStringList{expected.floating}) << expected.mode;
    EXPECT_EQ(castShadows(scene, "dialog"), QStringList{expected.high}) << expected.mode;
    EXPECT_TRUE(castShadows(scene, "unshadowed").isEmpty());
  }
  theme.setThemeMode(mode);
}

}  // namespace
}  // namespace quorvane::app::design
