#include <gtest/gtest.h>

#include <QDir>
#include <QTest>
#include <memory>

#include "app/design/app_theme.h"
#include "app/models/stream_config.h"
#include "engine_calls.h"
#include "scene_input.h"
#include "session_scene.h"

namespace quorvane::test {
namespace {

using app::StreamConfig;

// The sheet as the Remote tab opens it: in the window's bottom sheet, starting from a stored
// configuration and noting every configuration it reports.
const QByteArray kScene = R"(
import QtQuick
import Quorvane.Design
import Quorvane.Session

Item {
    id: scene
    property var start: ({})
    property var chosen: []
    function open() { return QvPopups.showQvBottomSheet(body) }
    Rectangle { anchors.fill: parent; color: AppTheme.colors.background }
    QvOverlayHost { anchors.fill: parent }
    Component {
        id: body
        QualitySheet {
            initial: scene.start
            report: config => scene.chosen = scene.chosen.concat([config])
        }
    }
}
)";

class QualitySheetTest : public testing::Test {
 protected:
  void SetUp() override {
    qputenv("QUORVANE_UNDER_TEST", "1");
    engine.answer("isChroma444Supported", [](const QVariant&) { return app::MethodAnswer::of(true); });
    QDir().mkpath(QStringLiteral(QUORVANE_SCREENSHOTS));
  }

  void TearDown() override { root.reset(); }

  void open(QSize size, const StreamConfig& config) {
    root = showScene(qml, window, kScene, size);
    ASSERT_NE(root, nullptr);
    root->setProperty("start", config.toMap());
    QMetaObject::invokeMethod(root.get(), "open");
    ASSERT_TRUE(QTest::qWaitFor([&] { return item("sheetDone") != nullptr; }, 2000));
    QTest::qWait(350);  // the sheet rises
  }

  [[nodiscard]] bool sheetOpen() { return item("sheetDone") != nullptr; }

  QQuickItem* item(const QString& name) { return findShown(window.contentItem(), name); }

  void click(const QString& name) {
    QQuickItem* target = item(name);
    ASSERT_NE(target, nullptr) << name.toStdString();
    scrollIntoView(item(QStringLiteral("sheetScroller")), target);
    clickCentre(window, target);
  }

  void type(const QString& field, const QString& text) {
    click(field);
    retype(window, text);
  }

  [[nodiscard]] QList<StreamConfig> chosen() const {
    QList<StreamConfig> configs;
    for (const QVariant& map : root->property("chosen").toList()) {
      configs << StreamConfig::fromMap(map.toMap(), {});
    }
    return configs;
  }

  void shoot(const QString& name) {
    window.grabWindow().save(QStringLiteral("%1/quality-sheet-%2-%3x%4.png")
                                 .arg(QStringLiteral(QUORVANE_SCREENSHOTS), name)
                                 .arg(window.width())
                                 .arg(window.height()));
  }

  EngineDouble& engine = sessionEngine();
  QQmlEngine qml;
  QQuickWindow window;
  std::unique_ptr<QQuickItem> root;
};

TEST_F(QualitySheetTest, EachChoiceIsReportedOnceAndFollowsTheDrawersRules) {
  const StreamConfig start =
      StreamConfig{}.copyWith({.codec = app::VideoCodecOption::H264, .chroma444 = true});
  open({1180, 760}, start);
  struct Case {
    const char* control;
    std::function<bool(const StreamConfig&)> holds;
  };
  const Case cases[] = {
      {"sheetPreset1", [](const StreamConfig& c) { return c.fps == 120 && c.bitrateKbps == 30000; }},
      {"sheetFps30", [](const StreamConfig& c) { return c.fps == 30; }},
      {"sheetStep0", [](const StreamConfig& c) { return c.bitrateKbps == 4000; }},
      {"sheetCodec1", [](const StreamConfig& c) { return c.codec == app::VideoCodecOption::H264; }},
      {"sheetHdr2",
       [](const StreamConfig& c) {
         return c.hdrMode == app::HdrModeOption::NativeHdr10 && c.codec == app::VideoCodecOption::H265 &&
                !c.chroma444;
       }},
      {"sheetScreenOff1",
       [](const StreamConfig& c) { return c.screenOff == app::ScreenOffOption::PrivacyCover; }},
  };
  int reported = 0;
  for (const Case& c : cases) {
    click(c.control);
    const auto configs = chosen();
    ASSERT_EQ(configs.size(), ++reported) << c.control;
    EXPECT_TRUE(c.holds(configs.back())) << c.control;
  }
  EXPECT_EQ(item("sheetChroma444")->property("subtitle"),
            "与原生 10-bit HDR10 互斥，开启将自动切回 SDR 智能映射");
  EXPECT_FALSE(engine.callsOf("updateConfig").size() > 0) << "the sheet talks to no host";

  // The physical display: the button turns the virtual display on at the window's size in one change.
  click("sheetEnableVirtualDisplay");
  auto configs = chosen();
  ASSERT_EQ(configs.size(), ++reported);
  EXPECT_EQ(configs.back().screenOff, app::ScreenOffOption::VirtualDisplay);
  EXPECT_EQ(QSize(configs.back().width, configs.back().height), QSize(1180, 760));
  click("sheetSize4K");
  EXPECT_EQ(chosen().back().width, 3840);
  click("sheetSizeLocal");
  EXPECT_EQ(chosen().back().width, 1180);
  reported += 2;
}

TEST_F(QualitySheetTest, DoneCommitsATypedSizeOnlyOnTheVirtualDisplay) {
  const StreamConfig virtualDisplay =
      StreamConfig{}.copyWith({.screenOff = app::ScreenOffOption::VirtualDisplay});
  open({900, 620}, virtualDisplay);
  type("sheetWidthField", "-100");
  type("sheetHeightField", "12a");
  click("sheetDone");
  ASSERT_TRUE(QTest::qWaitFor([&] { return !sheetOpen(); }, 2000));
  auto configs = chosen();
  ASSERT_EQ(configs.size(), 1);
  EXPECT_EQ(QSize(configs[0].width, configs[0].height), QSize(640, 1080)) << "a minus is clamped, 12a keeps";

  // Closing by the barrier leaves a typed size unsaved.
  root->setProperty("chosen", QVariantList{});
  QMetaObject::invokeMethod(root.get(), "open");
  ASSERT_TRUE(QTest::qWaitFor([&] { return sheetOpen(); }, 2000));
  QTest::qWait(350);
  type("sheetWidthField", "1280");
  QTest::mouseClick(&window, Qt::LeftButton, {}, QPoint(450, 10));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !sheetOpen(); }, 2000));
  EXPECT_TRUE(chosen().isEmpty());

  // With another screen-off mode, "完成" commits nothing from the fields.
  root.reset();
  open({900, 620}, StreamConfig{});
  EXPECT_EQ(item("sheetWidthField"), nullptr) << "no size fields on the physical display";
  click("sheetDone");
  ASSERT_TRUE(QTest::qWaitFor([&] { return !sheetOpen(); }, 2000));
  EXPECT_TRUE(chosen().isEmpty());
}

// The Remote tab loads the sheet from its file, the way a Loader loads any page: it must come up
// there too, not only where it is declared inline.
TEST_F(QualitySheetTest, OpensFromItsFileAsTheRemoteTabLoadsIt) {
  const QByteArray scene = R"(
import QtQuick
import Quorvane.Design

Item {
    property var chosen: []
    function open() { return QvPopups.showQvBottomSheet(body) }
    QvOverlayHost { anchors.fill: parent }
    Component {
        id: body
        Loader {
            Component.onCompleted: setSource("qrc:/qt/qml/Quorvane/Session/QualitySheet.qml",
                                             { initial: ({}), report: config => chosen = chosen.concat([config]) })
        }
    }
}
)";
  root = showScene(qml, window, scene, {900, 620});
  ASSERT_NE(root, nullptr);
  QMetaObject::invokeMethod(root.get(), "open");
  ASSERT_TRUE(QTest::qWaitFor([&] { return item("sheetDone") != nullptr; }, 2000)) << "the sheet is shown";
  QTest::qWait(350);
  click("sheetFps90");
  EXPECT_EQ(root->property("chosen").toList().size(), 1);
}

TEST_F(QualitySheetTest, ShowsItsSectionsAtTheSmallestAndDefaultSizesInBothThemes) {
  for (const int theme : {1, 2}) {
    app::design::AppTheme::instance().setThemeMode(theme);
    for (const QSize size : {QSize(900, 620), QSize(1180, 760)}) {
      open(size, StreamConfig{});
      const QString name = theme == 1 ? QStringLiteral("light") : QStringLiteral("dark");
      shoot(name + "-top");
      click("sheetChroma444Switch");
      QTest::qWait(300);
      shoot(name + "-bottom");
      root.reset();
      QTest::qWait(50);
    }
  }
  app::design::AppTheme::instance().setThemeMode(0);
}

}  // namespace
}  // namespace quorvane::test
