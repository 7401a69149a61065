#include <QFile>

#include "app/design/app_theme.h"
#include "app/shell/command_entries.h"
#include "app/shell/shell_view_model.h"
#include "manage_scene.h"

namespace quorvane::test {
namespace {

using app::CommandAction;
using app::CommandEntry;
using Kind = app::CommandAction::Kind;

QStringList titles(const QList<CommandEntry>& entries) {
  QStringList all;
  for (const CommandEntry& entry : entries) all.append(entry.title);
  return all;
}

const QStringList kShortcutsAndCommands = {
    "前往 · 远程控制", "前往 · 我的设备",  "前往 · 网络扩展", "前往 · 系统设置",
    "切换为深色主题",  "启动本机被控守护", "刷新云设备列表",
};

TEST(CommandEntries, WithoutDevicesListTheTabsAndCommandsForThePresentState) {
  EXPECT_EQ(titles(app::buildCommandEntries({}, {})), kShortcutsAndCommands);
  const QList<CommandEntry> running =
      app::buildCommandEntries({.dark = true, .hostRunning = true, .hostUdpPort = 23811}, {});
  EXPECT_EQ(running[4].title, QStringLiteral("切换为浅色主题"));
  EXPECT_EQ(running[4].icon, QStringLiteral("moon"));
  EXPECT_EQ(running[5].title, QStringLiteral("暂停本机被控守护"));
  EXPECT_EQ(running[5].subtitle, QStringLiteral("当前监听 UDP :23811"));
  EXPECT_EQ(running[5].icon, QStringLiteral("pause-fill"));
  EXPECT_EQ(running[0].action, (CommandAction{.kind = Kind::SelectTab, .tab = 0}));
  EXPECT_EQ(running[3].action, (CommandAction{.kind = Kind::SelectTab, .tab = 3}));
  EXPECT_EQ(running[6].action.kind, Kind::RefreshDevices);
  EXPECT_FALSE(running[0].badge.has_value());
  EXPECT_FALSE(running[0].online.has_value());
}

TEST(CommandEntries, AccountComputersComeOnlineFirstThenSavedDevicesThatAreNotAmongThem) {
  const app::CommandSources sources{
      .accountDevices =
          {
              {.deviceId = "111222333", .deviceName = "旧机", .online = false, .lastSeenAt = 50},
              {.deviceId = "444555666",
               .deviceName = "",
               .platform = "linux",
               .online = true,
               .lastSeenAt = 10},
              {.deviceId = "777888999",
               .deviceName = "书房",
               .lanIp = "192.168.1.9",
               .online = true,
               .lastSeenAt = 20,
               .osVersion = "Debian 12"},
              {.deviceId = "101 202 303", .deviceName = "本机", .online = true, .lastSeenAt = 99},
              {.deviceId = "121212121", .deviceName = "新机", .online = false, .lastSeenAt = 70},
          },
      .savedDevices =
          {
              {.id = "p2p:777888999", .name = "收藏的书房", .isP2p = true, .deviceId = "777888999"},
              {.id = "p2p:101202303", .name = "本机收藏", .isP2p = true, .deviceId = "101202303"},
              {.id = "p2p:555000111",
               .name = "办公室",
               .isP2p = true,
               .deviceId = "555000111",
               .password = "pw"},
              {.id = "lan:10.0.0.5:23850", .name = "NAS", .hostIp = "10.0.0.5", .hostPort = 23850},
          },
      .hostCode = "101202303",
  };
  const QList<CommandEntry> entries = app::buildCommandEntries(sources, {});
  EXPECT_EQ(titles(entries), QStringList({"书房", "远程主机 444555666", "新机", "旧机", "办公室", "NAS"}) +
                                 kShortcutsAndCommands);

  struct Row {
    const char* subtitle;
    const char* icon;
    const char* badge;
    std::optional<bool> online;
  };
  const Row rows[] = {
      {"777 888 999 · Debian 12", "pc-display-horizontal", "直连", true},
      {"444 555 666 · Linux", "pc-display-horizontal", "直连", true},
      {"121 212 121 · Windows", "pc-display-horizontal", "离线", false},
      {"111 222 333 · Windows", "pc-display-horizontal", "离线", false},
      {"ID 555 000 111 · 公网 P2P", "diagram-3", "连接", std::nullopt},
      {"10.0.0.5:23850 · 局域网", "pc-display-horizontal", "连接", std::nullopt},
  };
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(entries[i].group, QStringLiteral("远程主机"));
    EXPECT_EQ(entries[i].subtitle, QString::fromUtf8(rows[i].subtitle)) << i;
    EXPECT_EQ(entries[i].icon, QString::fromUtf8(rows[i].icon)) << i;
    EXPECT_EQ(entries[i].badge, QString::fromUtf8(rows[i].badge)) << i;
    EXPECT_EQ(entries[i].online, rows[i].online) << i;
  }

  // An online computer connects by its code without a password; the service's empty name is kept
  // for the connect flow to fill in. An offline one opens the Devices tab instead.
  EXPECT_EQ(entries[0].action, (CommandAction{.kind = Kind::Connect,
                                              .target = {.deviceId = "777888999",
                                                         .displayName = "书房",
                                                         .hostIp = "192.168.1.9",
                                                         .hostPort = 23800,
                                                         .isP2p = true}}));
  EXPECT_EQ(entries[1].action.target.displayName, QString());
  EXPECT_EQ(entries[2].action, (CommandAction{.kind = Kind::SelectTab, .tab = 1}));
  EXPECT_EQ(entries[4].action.target.password, QStringLiteral("pw"));
  EXPECT_EQ(entries[5].action, (CommandAction{.kind = Kind::Connect,
                                              .target = {.deviceId = "",
                                                         .displayName = "NAS",
                                                         .hostIp = "10.0.0.5",
                                                         .hostPort = 23850,
                                                         .isP2p = false}}));
}

TEST(CommandEntries, AQueryKeepsTheRowsThatContainItInTitleSubtitleOrGroup) {
  const app::CommandSources sources{
      .accountDevices = {{.deviceId = "777888999", .deviceName = "Study PC", .online = true}},
      .savedDevices = {{.id = "p2p:555000111", .name = "办公室", .isP2p = true, .deviceId = "555000111"}},
  };
  const std::pair<const char*, QStringList> cases[] = {
      {"工作区", {"前往 · 远程控制", "前往 · 我的设备", "前往 · 网络扩展", "前往 · 系统设置"}},
      {"  nat ", {"前往 · 网络扩展"}},
      {"NAT", {"前往 · 网络扩展"}},
      {"study", {"Study PC"}},
      {"555 000", {"办公室"}},
      {"555000", {}},
      {"远程主机", {"Study PC", "办公室"}},
      {"主题", {"切换为深色主题"}},
      {"没有这个", {}},
  };
  for (const auto& [query, expected] : cases) {
    EXPECT_EQ(titles(app::buildCommandEntries(sources, QString::fromUtf8(query))), expected) << query;
  }
}

// Stands in for the live session screen; its own panel can take the focus.
const char* const kViewerDouble = R"(
import QtQuick
FocusScope {
    objectName: "viewerDouble"
    property string deviceId
    property string password
    property string displayName
    property bool autoConnect
    Component.onCompleted: forceActiveFocus()
    Rectangle { anchors.fill: parent; color: "black" }
    TextInput { objectName: "viewerPanel"; width: 40; height: 20 }
    function leave() { parent.pop() }
}
)";

/// The real shell over the real service, driven by real key and pointer events.
class CommandPalette : public ManageTest {
 protected:
  void SetUp() override {
    ManageTest::SetUp();
    pages.emplace();
    viewerFile = QString::fromStdString((pages->path() / "Viewer.qml").string());
    QFile file(viewerFile);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(kViewerDouble);
  }

  void openShell(QSize size = {1180, 760}) {
    showScreen("DesktopShell { anchors.fill: parent }", size);
    window.requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    visibleOrHidden("sessionRoute")->setProperty("viewerSource", QUrl::fromLocalFile(viewerFile));
    shell = root->findChild<app::ShellViewModel*>();
    ASSERT_NE(shell, nullptr);
  }

  QQuickItem* visibleOrHidden(const char* name) {
    for (QQuickItem* candidate : allItems()) {
      if (candidate->objectName() == QLatin1String(name)) return candidate;
    }
    return nullptr;
  }

  void pressCtrlK() {
    QTest::keyClick(&window, Qt::Key_K, Qt::ControlModifier);
    QTest::qWait(300);
  }

  /// The pointer moves to `at` with no button held.
  void hoverTo(QPoint at) {
    QMouseEvent move(QEvent::MouseMove, at, window.mapToGlobal(at), Qt::NoButton, {}, {});
    QCoreApplication::sendEvent(&window, &move);
    QTest::qWait(50);
  }

  /// The row box that shows this title.
  [[nodiscard]] QQuickItem* rowTitled(const QString& title) const {
    for (QQuickItem* box : visible("paletteRow")) {
      if (box->parentItem()->property("entry").toMap()["title"].toString() == title) return box;
    }
    return nullptr;
  }

  [[nodiscard]] bool paletteOpen() const { return !visible("commandPalette").isEmpty(); }

  [[nodiscard]] QList<QQuickItem*> itemsOfClass(const char* type) const {
    QList<QQuickItem*> found;
    for (QQuickItem* candidate : allItems()) {
      if (QString::fromLatin1(candidate->metaObject()->className()).startsWith(QLatin1String(type)))
        found.append(candidate);
    }
    return found;
  }

  /// The rows' titles, and which one is highlighted.
  [[nodiscard]] std::pair<QStringList, int> rows() const {
    QQuickItem* palette = visible("commandPalette").value(0);
    if (palette == nullptr) return {};
    auto* model = palette->property("model").value<QObject*>();
    QStringList shown;
    for (const QVariant& entry : model->property("entries").toList())
      shown.append(entry.toMap()["title"].toString());
    return {shown, model->property("highlighted").toInt()};
  }

  std::optional<TempFolder> pages;
  QString viewerFile;
  app::ShellViewModel* shell = nullptr;
};

TEST_F(CommandPalette, OpensOnCtrlKAndRunsWhatTheKeysChoose) {
  openShell();
  EXPECT_FALSE(paletteOpen());
  pressCtrlK();
  ASSERT_TRUE(paletteOpen());
  EXPECT_TRUE(item("paletteField")->hasActiveFocus());
  EXPECT_EQ(rows(), std::make_pair(kShortcutsAndCommands, 0));
  // The key this keyboard has for it, the same in the title bar and in the palette.
  EXPECT_EQ(item("titleShortcut")->property("text").toString(), QStringLiteral("Ctrl+K"));
  EXPECT_EQ(item("paletteShortcut")->property("text").toString(), QStringLiteral("Ctrl+K 随时唤起"));

  // Both arrows wrap around; typing highlights the first remaining row again.
  press(Qt::Key_Up);
  EXPECT_EQ(rows().second, 6);
  press(Qt::Key_Down);
  EXPECT_EQ(rows().second, 0);
  press(Qt::Key_Down);
  press(Qt::Key_Down);
  EXPECT_EQ(rows().second, 2);
  typeText(QStringLiteral("前往"));
  EXPECT_EQ(rows().second, 0);
  EXPECT_EQ(rows().first.size(), 4);

  // A row that comes to lie under a resting pointer leaves the highlight where the keys put it.
  QTest::qWait(50);
  QQuickItem* network = rowTitled(QStringLiteral("前往 · 网络扩展"));
  ASSERT_NE(network, nullptr);
  const QPoint over = network->mapToScene({40, network->height() / 2}).toPoint();
  hoverTo(over);
  QTest::qWait(200);
  EXPECT_EQ(rows().second, 0);
  press(Qt::Key_Down);
  EXPECT_EQ(rows().second, 1);

  // Tab keeps the focus in the palette.
  press(Qt::Key_Tab);
  EXPECT_TRUE(item("paletteField")->hasActiveFocus());

  // Nothing matches: the caption, and arrows and Enter do nothing.
  typeText(QStringLiteral("没有这个"));
  EXPECT_TRUE(rows().first.isEmpty());
  EXPECT_FALSE(visible("paletteEmpty").isEmpty());
  press(Qt::Key_Down);
  press(Qt::Key_Return);
  EXPECT_TRUE(paletteOpen());
  EXPECT_EQ(shell->currentTab(), 0);
  press(Qt::Key_Escape);
  QTest::qWait(300);
  EXPECT_FALSE(paletteOpen());

  // A fresh opening starts over; Enter runs the highlighted row after closing the palette.
  pressCtrlK();
  EXPECT_EQ(rows().first, kShortcutsAndCommands);
  typeText(QStringLiteral("nat"));
  EXPECT_EQ(rows().first, QStringList{"前往 · 网络扩展"});
  press(Qt::Key_Return);
  QTest::qWait(300);
  EXPECT_FALSE(paletteOpen());
  EXPECT_EQ(shell->currentTab(), app::ShellViewModel::kNetworkTab);

  // The pointer: the title bar's button opens it, a click outside closes it, a click on a row runs it.
  click("paletteButton");
  QTest::qWait(300);
  ASSERT_TRUE(paletteOpen());
  QTest::mouseClick(&window, Qt::LeftButton, {}, QPoint(20, 740));
  QTest::qWait(300);
  EXPECT_FALSE(paletteOpen());
  EXPECT_EQ(shell->currentTab(), app::ShellViewModel::kNetworkTab);
  pressCtrlK();
  typeText(QStringLiteral("深色"));
  const app::ThemeMode before = store->themeMode();
  click("paletteRow");
  QTest::qWait(300);
  EXPECT_FALSE(paletteOpen());
  EXPECT_EQ(store->themeMode(), app::ThemeMode::Dark) << int(before);
}

// The shell's tab area holds the tab shown, and for a moment after a change the one left as well.
TEST_F(CommandPalette, ATabChangeFadesTheOldTabOutAndTheNewOneIn) {
  openShell();
  const QList<QQuickItem*> places = visibleOrHidden("tabArea")->childItems();
  ASSERT_EQ(places.size(), 2);
  const auto tabIn = [](QQuickItem* slot) { return slot->property("item").value<QQuickItem*>(); };
  const auto fadeTo = [&](int tab) {
    QQuickItem* const from = tabIn(places[0]) ? places[0] : places[1];
    QQuickItem* const to = from == places[0] ? places[1] : places[0];
    QQuickItem* const left = tabIn(from);
    shell->selectTab(tab);
    // Both tabs are there at once, the new one made afresh over the old.
    EXPECT_EQ(tabIn(from), left);
    EXPECT_NE(tabIn(to), nullptr);
    EXPECT_NE(tabIn(to), left);
    EXPECT_GT(to->z(), from->z());
    EXPECT_FALSE(from->isEnabled());
    // Each drifts by a share of its height as it fades: the old one towards `shift`, the new one from it.
    const std::pair drift{from->property("shift").toDouble(), to->property("shift").toDouble()};
    EXPECT_TRUE(QTest::qWaitFor([&] { return tabIn(from) == nullptr; }, 3000));
    EXPECT_DOUBLE_EQ(to->opacity(), 1);
    EXPECT_DOUBLE_EQ(to->y(), 0);
    return drift;
  };
  // Going to a later tab, the old one drifts up while the new one rises from below; back, the reverse.
  EXPECT_EQ(fadeTo(app::ShellViewModel::kNetworkTab), std::make_pair(-0.008, 0.012));
  EXPECT_EQ(fadeTo(0), std::make_pair(0.008, -0.012));
}

TEST_F(CommandPalette, TheWindowFrameFollowsTheThemeFromTheFirstFrameOn) {
  using app::design::AppTheme;
  const auto sent = [&] {
    QList<bool> dark;
    for (const auto& call : engine.callsOf(QStringLiteral("setSystemBars")))
      dark.append(call.arguments.toMap().value(QStringLiteral("isDark")).toBool());
    return dark;
  };
  const int mode = AppTheme::instance().themeMode();
  AppTheme::instance().setThemeMode(AppTheme::Light);
  openShell();
  EXPECT_EQ(sent(), QList<bool>{false});
  AppTheme::instance().setThemeMode(AppTheme::Dark);
  AppTheme::instance().setThemeMode(AppTheme::Dark);
  EXPECT_TRUE(QTest::qWaitFor([&] { return sent().size() == 2; }, 3000));
  AppTheme::instance().setThemeMode(AppTheme::Light);
  EXPECT_TRUE(QTest::qWaitFor([&] { return sent().size() == 3; }, 3000));
  EXPECT_EQ(sent(), (QList<bool>{false, true, false})) << "each change once";
  AppTheme::instance().setThemeMode(mode);
}

TEST_F(CommandPalette, WaitsWhileADialogIsOpenAndATabTakesItsDialogsAlong) {
  openShell();
  // Each tab's dialog, opened by the button that opens it.
  const std::pair<int, const char*> dialogs[] = {{app::ShellViewModel::kDevicesTab, "addDevice"},
                                                 {app::ShellViewModel::kSettingsTab, "openAgreement"}};
  for (const auto& [tab, opener] : dialogs) {
    shell->selectTab(tab);
    QTest::qWait(400);
    click(opener);
    QTest::qWait(400);
    const QList<QQuickItem*> open = itemsOfClass("QvDialogFrame");
    ASSERT_EQ(open.size(), 1) << opener;
    pressCtrlK();
    EXPECT_FALSE(paletteOpen()) << "Ctrl+K over the dialog of " << opener;
    // However the tab goes, its dialog goes with it, and nothing is left to save into a tab that is gone.
    shell->selectTab(app::ShellViewModel::kNetworkTab);
    EXPECT_TRUE(QTest::qWaitFor([&] { return itemsOfClass("QvDialogFrame").isEmpty(); }, 3000)) << opener;
    pressCtrlK();
    EXPECT_TRUE(paletteOpen()) << "Ctrl+K once the dialog of " << opener << " has gone";
    press(Qt::Key_Escape);
    QTest::qWait(300);
  }
}

TEST_F(CommandPalette, ASavedDeviceConnectsThroughTheShellAndTheSessionKeepsCtrlK) {
  store->recordConnection(QStringLiteral("办公室"), QStringLiteral("555000111"), {}, 23800, true,
                          QStringLiteral("saved-pw"));
  store->recordConnection(QStringLiteral("NAS"), {}, QStringLiteral("10.0.0.5"), 23850, false, {});
  openShell();
  pressCtrlK();
  EXPECT_EQ(rows().first, QStringList({"NAS", "办公室"}) + kShortcutsAndCommands);
  shoot(QStringLiteral("command-palette"));
  typeText(QStringLiteral("555 000"));
  EXPECT_EQ(rows().first, QStringList{"办公室"});
  press(Qt::Key_Return);
  QQuickItem* viewer = item("viewerDouble");
  ASSERT_NE(viewer, nullptr);
  EXPECT_FALSE(paletteOpen());
  EXPECT_EQ(viewer->property("deviceId").toString(), QStringLiteral("555000111"));
  EXPECT_EQ(viewer->property("password").toString(), QStringLiteral("saved-pw"));
  EXPECT_EQ(viewer->property("displayName").toString(), QStringLiteral("办公室"));
  EXPECT_EQ(store->devices().front().id, QStringLiteral("p2p:555000111"));
  // The session covers the whole window, the title bar and the rail too.
  QTest::qWait(400);
  const QImage shown = window.grabWindow();
  for (const QPoint at : {QPoint(38, 300), QPoint(600, 24), QPoint(900, 500)})
    EXPECT_LT(shown.pixelColor(at).lightness(), 16) << at.x() << "," << at.y();

  // During the session Ctrl+K is the remote computer's, also while a panel of the session has the
  // focus.
  pressCtrlK();
  EXPECT_FALSE(paletteOpen());
  QQuickItem* panel = item("viewerPanel");
  panel->forceActiveFocus();
  pressCtrlK();
  EXPECT_FALSE(paletteOpen());
  EXPECT_TRUE(panel->hasActiveFocus());

  QMetaObject::invokeMethod(viewer, "leave");
  EXPECT_TRUE(QTest::qWaitFor([&] { return visibleOrHidden("viewerDouble") == nullptr; }, 5000));
  pressCtrlK();
  EXPECT_TRUE(paletteOpen());
  typeText(QStringLiteral("局域网"));
  press(Qt::Key_Return);
  QTest::qWait(300);
  EXPECT_EQ(toast(),
            QStringLiteral("已移除无鉴权明文 IP 直连，请使用 9 位设备代码进行加密连接（同局域网自动直连）"));
  EXPECT_EQ(visibleOrHidden("viewerDouble"), nullptr);
}

}  // namespace
}  // namespace quorvane::test
