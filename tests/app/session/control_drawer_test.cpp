#include <QtQml/qqmlextensionplugin.h>
#include <gtest/gtest.h>

#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QTest>
#include <functional>
#include <memory>

#include "app/services/local_store.h"
#include "app/services/remote_engine.h"
#include "app/session/session_services.h"
#include "app/session/viewer_session.h"
#include "engine_calls.h"
#include "scene_input.h"
#include "session_scene.h"

Q_IMPORT_QML_PLUGIN(Quorvane_DesignPlugin)
Q_IMPORT_QML_PLUGIN(Quorvane_BridgePlugin)
Q_IMPORT_QML_PLUGIN(Quorvane_SessionPlugin)

namespace quorvane::test {
namespace {

using app::StreamConfig;
using app::ViewerSession;

// The session and the drawer as the viewer screen joins them, with a panel that opens the file
// browser in place of the real one.
const QByteArray kScene = R"(
import QtQuick
import Quorvane.Design
import Quorvane.Session

Item {
    id: screen
    objectName: "screen"
    function toastText() { return QvPopups.currentToast ? QvPopups.currentToast.message : "" }
    readonly property ViewerSession session: viewer
    property int filesOpened: 0
    function openControlDrawer() { return drawers.open() }

    ViewerSession {
        id: viewer
        deviceId: "123 456 789"
        password: "secret"
        displayName: "书房电脑"
        autoConnect: true
        reducedMotion: true
        Component.onCompleted: start()
    }
    Rectangle { id: video; anchors.fill: parent; color: "#203040" }
    ControlDrawerHost {
        id: drawers
        session: viewer
        area: screen
        backdrop: video
        onOpenFiles: screen.filesOpened++
    }
    QvOverlayHost { anchors.fill: parent }
}
)";

QVariantMap liveStats(bool relay = false) {
  return {{"connected", true},
          {"statusText", "已连接"},
          {"fps", 60},
          {"rttMs", 12},
          {"bitrateMbps", 11.84},
          {"isRelay", relay},
          {"transportMode", relay ? "UDP 中继" : "P2P"},
          {"videoWidth", 1920},
          {"videoHeight", 1080}};
}

// The drawer over a live session screen, driven by real clicks, with the store that keeps the
// configuration installed.
class ControlDrawerTest : public testing::Test {
 protected:
  void SetUp() override {
    qputenv("QUORVANE_UNDER_TEST", "1");
    engine.answer("isChroma444Supported", [](const QVariant&) { return app::MethodAnswer::of(true); });
    app::SessionServices::install({.store = &store});
    QDir().mkpath(QStringLiteral(QUORVANE_SCREENSHOTS));
  }

  void TearDown() override {
    root.reset();
    QTest::qWait(20);
    app::SessionServices::install({});
  }

  void open(QSize size, const QVariantMap& stats = liveStats()) {
    root = showScene(qml, window, kScene, size);
    session = sessionOf(root.get());
    ASSERT_NE(session, nullptr);
    if (!stats.isEmpty()) engine.emitEvent(stats);
    QTest::qWait(50);
  }

  void openDrawer() {
    QMetaObject::invokeMethod(root.get(), "openControlDrawer");
    ASSERT_TRUE(QTest::qWaitFor([&] { return item("controlDrawer") != nullptr; }, 2000));
    QTest::qWait(300);  // the drawer slides in
    engine.forgetCalls();
  }

  [[nodiscard]] bool drawerOpen() { return item("controlDrawer") != nullptr; }

  QQuickItem* item(const QString& name) { return findShown(window.contentItem(), name); }

  // Scrolls the tab until the item shows, then clicks its centre.
  void click(const QString& name) {
    QQuickItem* target = item(name);
    ASSERT_NE(target, nullptr) << name.toStdString();
    QQuickItem* tab = target->parentItem();
    while (tab != nullptr && !tab->objectName().startsWith(QStringLiteral("drawerTab")))
      tab = tab->parentItem();
    scrollIntoView(tab, target);
    clickCentre(window, target);
  }

  void type(const QString& field, const QString& text) {
    click(field);
    retype(window, text);
  }

  [[nodiscard]] QList<QVariantMap> sentConfigs() const {
    QList<QVariantMap> sent;
    for (const auto& call : engine.callsOf("updateConfig")) sent << call.arguments.toMap();
    return sent;
  }

  void shoot(const QString& name) {
    window.grabWindow().save(QStringLiteral("%1/drawer-%2-%3x%4.png")
                                 .arg(QStringLiteral(QUORVANE_SCREENSHOTS), name)
                                 .arg(window.width())
                                 .arg(window.height()));
  }

  EngineDouble& engine = sessionEngine();
  app::LocalStore store{app::RemoteEngine()};
  QQmlEngine qml;
  QQuickWindow window;
  std::unique_ptr<QQuickItem> root;
  ViewerSession* session = nullptr;
};

TEST_F(ControlDrawerTest, EachChangeIsStoredAndSentOnce) {
  struct Case {
    const char* tab;
    const char* chip;
    const char* key;
    QVariant value;
  };
  const Case cases[] = {
      {"drawerTabButton0", "preset1", "bitrateKbps", 30000},
      {"drawerTabButton0", "preset0", "codec", 0},
      {"drawerTabButton0", "step0", "bitrateKbps", 4000},
      {"drawerTabButton0", "step3", "bitrateKbps", 100000},
      {"drawerTabButton0", "fps90", "fps", 90},
      {"drawerTabButton0", "codec1", "codec", 1},
      {"drawerTabButton0", "hdr2", "codec", 2},  // native HDR10 takes H.265 from H.264
      {"drawerTabButton0", "hdr0", "hdrMode", 0},
      {"drawerTabButton0", "chroma444Switch", "chroma444", true},
      {"drawerTabButton1", "screenOff1", "screenOff", 1},
      {"drawerTabButton1", "screenOff3", "screenOff", 3},
      {"drawerTabButton1", "size2K", "width", 2560},
      {"drawerTabButton1", "sizeLocal", "height", 760},
  };
  QVariantMap stats = liveStats();
  stats["virtualDisplayActive"] = true;
  open({1180, 760}, stats);
  openDrawer();
  for (const Case& c : cases) {
    click(c.tab);
    engine.forgetCalls();
    click(c.chip);
    const auto sent = sentConfigs();
    ASSERT_EQ(sent.size(), 1) << c.chip;
    EXPECT_EQ(sent[0].value(c.key), c.value) << c.chip;
    EXPECT_EQ(store.streamConfig().toMap(), sent[0]) << c.chip << ": stored as sent";
    EXPECT_EQ(session->configMap(), sent[0]) << c.chip;
    EXPECT_TRUE(drawerOpen());
  }
}

TEST_F(ControlDrawerTest, AnOpenDrawerFollowsAPrivacyChangeMadeOnTheCornerCard) {
  open({1180, 760});
  openDrawer();
  click("drawerTabButton1");
  EXPECT_EQ(item("screenOff0")->property("selected"), true);

  session->togglePrivacy();  // the corner card's privacy action, while the drawer stays open
  QTest::qWait(30);
  EXPECT_EQ(item("screenOff3")->property("selected"), true) << "the drawer shows the change";
  click("drawerTabButton0");
  engine.forgetCalls();
  click("fps30");
  const auto sent = sentConfigs();
  ASSERT_EQ(sent.size(), 1);
  EXPECT_EQ(sent[0].value("fps"), 30);
  EXPECT_EQ(sent[0].value("screenOff"), 3) << "the drawer's change keeps the privacy change";
  EXPECT_EQ(store.streamConfig().screenOff, app::ScreenOffOption::VirtualDisplay);

  // And the other way round: what the drawer chose is what the card toggles from.
  session->togglePrivacy();
  EXPECT_EQ(store.streamConfig().fps, 30);
  EXPECT_EQ(store.streamConfig().screenOff, app::ScreenOffOption::None);
}

TEST_F(ControlDrawerTest, OnlyTheCloseButtonCommitsATypedVirtualDisplaySize) {
  store.setStreamConfig(StreamConfig{}.copyWith({.screenOff = app::ScreenOffOption::VirtualDisplay}));
  open({1180, 760}, {});  // not connected yet: the virtual display counts as chosen
  openDrawer();
  EXPECT_EQ(item("drawerFigures")->property("text"), "实时控制面板");
  click("drawerTabButton1");
  type("widthField", "5000");
  type("heightField", "3000");
  shoot("display-typed");
  click("drawerBarrier");
  ASSERT_TRUE(QTest::qWaitFor([&] { return !drawerOpen(); }, 2000));
  EXPECT_TRUE(sentConfigs().isEmpty()) << "the barrier discards the typed size";

  openDrawer();
  EXPECT_EQ(item("drawerTab0")->property("visible"), true) << "each opening starts on the quality tab";
  click("drawerTabButton1");
  EXPECT_EQ(item("widthField")->property("text"), "1920") << "fields start from the configuration";
  type("widthField", "5000");
  type("heightField", "3000");
  click("drawerClose");
  ASSERT_TRUE(QTest::qWaitFor([&] { return !drawerOpen(); }, 2000));
  auto sent = sentConfigs();
  ASSERT_EQ(sent.size(), 1);
  EXPECT_EQ(std::pair(sent[0].value("width").toInt(), sent[0].value("height").toInt()),
            std::pair(4096, 2160));

  // An emptied field keeps that side; the apply button sends even an unchanged size.
  openDrawer();
  click("drawerTabButton1");
  type("widthField", "");
  type("heightField", "801");
  click("applySize");
  sent = sentConfigs();
  ASSERT_EQ(sent.size(), 1);
  EXPECT_EQ(std::pair(sent[0].value("width").toInt(), sent[0].value("height").toInt()), std::pair(4096, 800));
  EXPECT_EQ(item("heightField")->property("text"), "800") << "the fields show the configuration again";
  engine.forgetCalls();
  click("applySize");
  EXPECT_EQ(sentConfigs().size(), 1);

  // With another screen-off mode the close button commits nothing.
  click("screenOff0");
  engine.forgetCalls();
  click("drawerTabButton1");
  click("drawerClose");
  ASSERT_TRUE(QTest::qWaitFor([&] { return !drawerOpen(); }, 2000));
  EXPECT_TRUE(sentConfigs().isEmpty());
}

TEST_F(ControlDrawerTest, ScaleMuteClipboardFilesKeyframeAndDisconnectReachTheSession) {
  open({1180, 760}, liveStats(true));
  openDrawer();
  EXPECT_EQ(item("drawerFigures")->property("text"), "60fps · 12ms · 11.8M");
  EXPECT_NE(item("relayLimitLine"), nullptr) << "a relay that is not on the LAN";
  engine.emitEvent(liveStats());
  QTest::qWait(30);
  EXPECT_NE(item("relayLimitLine"), nullptr) << "the header keeps the statistics of its opening";

  click("drawerTabButton1");
  click("scale150");
  click("scale150");
  const auto scales = engine.callsOf("setDisplayScale");
  ASSERT_EQ(scales.size(), 2) << "the selected scale is sent again";
  EXPECT_EQ(scales[1].arguments.toMap().value("scalePercent"), 150);
  EXPECT_EQ(item("scaleCaption")->property("text"), "150%（断开还原）");
  EXPECT_EQ(session->displayScalePercent(), 150);

  click("drawerTabButton2");
  click("audioTile");
  EXPECT_TRUE(session->audioMuted());
  EXPECT_EQ(engine.callsOf("setAudioMuted").size(), 1);
  EXPECT_EQ(item("audioTile")->property("active"), false);
  session->toggleMute();  // the corner card's mute
  QTest::qWait(30);
  EXPECT_EQ(item("audioTile")->property("active"), true) << "the tile shows the mute in force";
  EXPECT_EQ(item("tileBadge"), nullptr) << "no badge without transfers";
  shoot("control");

  engine.forgetCalls();
  click("refreshPicture");
  EXPECT_EQ(engine.callsOf("requestKeyframe").size(), 1);
  EXPECT_TRUE(drawerOpen());

  QGuiApplication::clipboard()->setText(QStringLiteral("来自本机的文字"));
  click("clipboardTile");
  const auto texts = engine.callsOf("syncClipboardText");
  ASSERT_EQ(texts.size(), 1);
  EXPECT_EQ(texts[0].arguments.toMap().value("text"), "来自本机的文字");
  ASSERT_TRUE(QTest::qWaitFor([&] { return !drawerOpen(); }, 2000));

  openDrawer();
  click("drawerTabButton2");
  click("filesTile");
  ASSERT_TRUE(QTest::qWaitFor([&] { return !drawerOpen(); }, 2000));
  EXPECT_EQ(root->property("filesOpened"), 1);

  openDrawer();
  click("drawerDisconnect");
  EXPECT_EQ(engine.callsOf("disconnect").size(), 1);
  EXPECT_TRUE(session->disconnecting());
}

TEST_F(ControlDrawerTest, ShowsEachTabAtTheSmallestAndDefaultSizes) {
  for (const QSize size : {QSize(900, 620), QSize(1180, 760)}) {
    QVariantMap stats = liveStats(true);
    stats["virtualDisplayActive"] = true;
    open(size, stats);
    openDrawer();
    EXPECT_DOUBLE_EQ(item("controlDrawer")->width(), 360);
    click("fps120");
    QTest::qWait(250);
    shoot("quality");
    click("drawerTabButton1");
    QTest::qWait(250);
    shoot("display");
    click("drawerTabButton2");
    QTest::qWait(250);
    shoot("control");

    // The physical display, on a direct path, from a fresh opening.
    QTest::keyClick(&window, Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !drawerOpen(); }, 2000));
    stats = liveStats();
    stats["vddInstalled"] = true;
    engine.emitEvent(stats);
    openDrawer();
    EXPECT_EQ(item("relayLimitLine"), nullptr);
    click("drawerTabButton1");
    QTest::qWait(250);
    shoot("display-physical");
    click("enableVirtualDisplay");
    const auto sent = sentConfigs();
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].value("screenOff"), 3);
    EXPECT_EQ(sent[0].value("width"), size.width());
    EXPECT_EQ(sent[0].value("height"), size.height());
    root.reset();
    QTest::qWait(50);
  }
}

TEST_F(ControlDrawerTest, OverTheViewerScreenKeysTypedInTheDrawerStayLocalWhileStatisticsArrive) {
  root = showScene(qml, window, R"(
import QtQuick
import Quorvane.Session
ViewerScreen { objectName: "screen"; deviceId: "123456789"; password: "secret"; displayName: "书房电脑"; autoConnect: true }
)",
                   {1180, 760});
  session = sessionOf(root.get());
  ASSERT_NE(session, nullptr);
  QVariantMap stats = liveStats();
  stats["virtualDisplayActive"] = true;
  engine.emitEvent(stats);
  QTest::qWait(100);
  openDrawer();
  click("drawerTabButton1");
  click("widthField");
  for (int i = 0; i < 3; ++i) {
    engine.emitEvent(stats);
    QTest::qWait(30);
  }
  engine.forgetCalls();
  retype(window, "1280");
  EXPECT_TRUE(inputLines(engine).isEmpty()) << inputLines(engine).join(", ").toStdString();
  EXPECT_EQ(item("widthField")->property("text"), "1280");
}

TEST_F(ControlDrawerTest, OnARelayTheDrawerOffers60HzAnd444MakesRoomFromNativeHdr10) {
  open({1180, 760}, liveStats(true));
  openDrawer();
  EXPECT_NE(item("relayCard"), nullptr);
  EXPECT_EQ(item("switchTo60"), nullptr) << "not at 60 Hz";
  click("fps120");
  ASSERT_NE(item("switchTo60"), nullptr);
  engine.forgetCalls();
  click("switchTo60");
  ASSERT_EQ(sentConfigs().size(), 1);
  EXPECT_EQ(sentConfigs()[0].value("fps"), 60);
  EXPECT_EQ(item("switchTo60"), nullptr);

  click("hdr2");
  EXPECT_EQ(item("chroma444Note")->property("text"), "与原生 10-bit HDR10 互斥");
  engine.forgetCalls();
  click("chroma444Switch");
  ASSERT_EQ(sentConfigs().size(), 1) << "one change for both";
  EXPECT_EQ(sentConfigs()[0].value("chroma444"), true);
  EXPECT_EQ(sentConfigs()[0].value("hdrMode"), 1);
  QVariant toast;
  QMetaObject::invokeMethod(root.get(), "toastText", Q_RETURN_ARG(QVariant, toast));
  EXPECT_EQ(toast.toString(), "YUV 4:4:4 与原生 10-bit HDR10 互斥，已切换为 HDR 智能转 SDR");
  EXPECT_EQ(item("chroma444Note")->property("text"),
            "当前主机/设备不支持 4:4:4 硬编解，已自动安全回落 4:2:0");
}

}  // namespace
}  // namespace quorvane::test
