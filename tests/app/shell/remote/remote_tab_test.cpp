/*
 * Drives the shell's remote-control tab as a user would, against an account service that the
 * fixture signs in to. Tests load inline QML into one window, find items by object name, send
 * mouse and key events, then read the outcome from the store, signal spies, the clipboard, the
 * engine double or grabbed pictures. RemoteTabTest prepares session and services before a scene is
 * built; HostedRemoteTabTest adds a running host agent, and FlightOnScreen slows animations down
 * inside a child process. Scenes are deleted before the objects they point to. Rules that need no
 * window, such as presets, link encoding and countdown text, are checked as plain tables.
 */
#include <QtCore/private/qabstractanimation_p.h>

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QSysInfo>
#include <algorithm>
#include <chrono>
#include <functional>

#include "app/design/app_theme.h"
#include "app/design/rest_watch.h"
#include "app/services/assist_link_service.h"
#include "app/services/host_manager.h"
#include "app/shell/account_card_view_model.h"
#include "app/shell/assist_invite_check.h"
#include "app/shell/assist_link_keeper.h"
#include "app/shell/connect_flow.h"
#include "app/shell/host_card_view_model.h"
#include "app/shell/pairing_code.h"
#include "app/shell/remote_tab_view_model.h"
#include "app/shell/shell_fixture.h"
#include "support/agent/running_agent.h"
#include "support/child_process.h"
#include "support/desktop/desktop.h"

namespace quorvane::test {
namespace {

using app::design::AppTheme;

// The alias lets showTab() hand the tab its flow after the scene is built. selectedTab starts at
// -1, which no tab index equals, so a later 1 proves that the tab asked for the change.
const char* const kScene = R"(
import QtQuick
import Quorvane.Design
import Quorvane.Shell
Rectangle {
    id: root
    property alias connectFlow: tab.connectFlow
    property int selectedTab: -1
    color: AppTheme.colors.background
    RemoteTab { id: tab; anchors.fill: parent; onSelectTab: index => root.selectedTab = index }
    QvOverlayHost { anchors.fill: parent; backdrop: tab }
}
)";

// The whole shell instead of the bare tab, for tests that cross tabs or open a session. The
// overlay host is the later sibling, so dialogs draw above the shell.
const char* const kShell = R"(
import QtQuick
import Quorvane.Design
import Quorvane.Shell
Item {
    DesktopShell { id: shell; anchors.fill: parent }
    QvOverlayHost { anchors.fill: parent; backdrop: shell }
}
)";

// Stands in for the live session screen: shows what it was opened with and can be left.
const char* const kViewerDouble = R"(
import QtQuick
Rectangle {
    objectName: "viewerDouble"
    property string deviceId
    property string password
    property string displayName
    property bool autoConnect
    color: "black"
    function leave() { parent.pop() }
}
)";

// Stands in for the pre-session quality sheet: shows what it started from and chooses as told.
const char* const kQualitySheetDouble = R"(
import QtQuick
Rectangle {
    objectName: "qualitySheetDouble"
    property var initial
    property var report
    property var dismiss
    implicitHeight: 200
    color: "gray"
    function choose(config) { report(config) }
    function done() { dismiss() }
}
)";

// The matrix sits 14 px in from the top and left; in the 176 px window that its test opens, 14 +
// 148 + 14 leaves the same white margin on all four sides, which a decoder needs around a code.
const char* const kMatrix = R"(
import QtQuick
import Quorvane.Shell
Rectangle {
    property alias payload: matrix.payload
    color: "white"
    PairingMatrix { id: matrix; x: 14; y: 14; width: 148; height: 148 }
}
)";

/// The items under `root` in the scene's tree, which also holds the items that repeaters make.
QList<QQuickItem*> itemsNamed(QQuickItem* root, const QString& name) {
  // Results come in depth-first order, a match before those nested in it, so front() gives the
  // first in the tree. Hidden items are included; item() filters them out.
  QList<QQuickItem*> found;
  for (QQuickItem* child : root->childItems()) {
    if (child->objectName() == name) found.append(child);
    found += itemsNamed(child, name);
  }
  return found;
}

/// Writes a stand-in page into `pages` and gives its file.
QString writePage(const TempFolder& pages, const char* name, const char* source) {
  const QString path = QString::fromStdString((pages.path() / name).string());
  QFile file(path);
  // An ASSERT returns without a value and cannot stand in a function that returns one, so the
  // helpers with results use EXPECT and let their callers go on.
  EXPECT_TRUE(file.open(QIODevice::WriteOnly));
  // The file is closed and flushed when it goes out of scope at the return, so the page is
  // complete before a QML loader reads the path.
  file.write(source);
  return path;
}

/// What zbar reads in the picture; empty when it finds no code.
QString decodeWithZbar(const QImage& picture, const QString& name) {
  // The saved picture is both zbar's input and a screenshot to look at afterwards, so two calls
  // with the same name overwrite each other.
  const QString path = QStringLiteral(QUORVANE_SCREENSHOTS) + u'/' + name + QStringLiteral(".png");
  EXPECT_TRUE(picture.save(path));
  QProcess zbar;
  // The raw mode prints the bare content without the symbology prefix, so the output can be
  // compared with a link directly; the quiet flag drops the statistics.
  zbar.start(QStringLiteral("zbarimg"), {QStringLiteral("--raw"), QStringLiteral("-q"), path});
  EXPECT_TRUE(zbar.waitForFinished(20'000));
  // zbarimg ends its output with a newline, which trimming removes. If the program cannot start,
  // the wait above fails the test and this is empty.
  return QString::fromUtf8(zbar.readAllStandardOutput()).trimmed();
}

/// The real service and store, signed in; the process's assist links go to that service.
class RemoteTabTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    // Saving a picture does not create folders, so the target has to exist first. An existing
    // folder is no error.
    QDir().mkpath(QStringLiteral(QUORVANE_SCREENSHOTS));
    // The session goes into the store before the AuthService is built on that store, so init()
    // starts from a stored session instead of a login.
    store->setAuthSession(qt(service.signUp()), QStringLiteral("13800000000"), {});
    auth = std::make_unique<app::AuthService>(
        *store, app::AuthOptions{.address = app::ServiceAddress::at(qt(service.url())), .limits = kQuick});
    settle(auth->init());
    ASSERT_TRUE(auth->isLoggedIn());
    // Installed before show() creates any scene. No host manager is named here; tests whose scene
    // must see the running agent install again with one before they show it.
    app::ShellServices::install({.store = store.get(), .auth = auth.get(), .serviceUrl = qt(service.url())});
    connectFlow = std::make_unique<app::ConnectFlow>(*store);
  }

  // The order counts: the scene holds a raw pointer to connectFlow, and the flow was built on the
  // store, so they go from the outermost user inwards. Deleting a null scene is harmless when a
  // test showed none.
  void TearDown() override {
    delete scene;
    scene = nullptr;
    connectFlow.reset();
    ShellTest::TearDown();
  }

  // Compiles a scene from a string and puts it into the window. The made-up URL is the base
  // against which the component resolves names, and it appears in error messages.
  void show(const char* source, QSize size) {
    qml.addImportPath(QStringLiteral("qrc:/qt/qml"));
    QQmlComponent component(&qml);
    component.setData(source, QUrl(QStringLiteral("qrc:/scene.qml")));
    ASSERT_TRUE(component.isReady()) << component.errorString().toStdString();
    scene = qobject_cast<QQuickItem*>(component.create());
    ASSERT_NE(scene, nullptr);
    // This sets the visual parent, which makes the scene draw and take input. It does not hand
    // over ownership, so TearDown deletes the scene.
    scene->setParentItem(window.contentItem());
    // Sized before the window is shown, so the first exposed frame already has the wanted layout.
    resize(size);
    window.show();
    // Mouse events and grabbed pictures need an exposed window, and showing one is asynchronous on
    // most platforms.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  }

  // Fits scenes whose root has a connectFlow property, as kScene has. Because the tab uses the
  // fixture's own flow, a spy on connectFlow sees what the tab asks for.
  void showTab(QSize size = {1180, 760}) {
    show(kScene, size);
    scene->setProperty("connectFlow", QVariant::fromValue(connectFlow.get()));
  }

  // The scene is a plain child of the content item and does not follow the window, so both are
  // resized. The short wait runs the event loop for layouts and bindings that settle late.
  void resize(QSize size) {
    window.resize(size);
    scene->setSize(size);
    QTest::qWait(50);
  }

  // Waits up to five seconds for a usable item with this name, which covers loaders and opening
  // dialogs. On a timeout it records a failure and returns null, so callers that go on with the
  // pointer check it first.
  QQuickItem* item(const QString& name) {
    QQuickItem* found = nullptr;
    (void)QTest::qWaitFor(
        [&] {
          // There is no break, so with several visible matches the last one in tree order wins.
          // Where a name repeats, as on the account cards, tests search below one card instead.
          for (QQuickItem* candidate : itemsNamed(window.contentItem(), name)) {
            // isVisible() is also false when an ancestor is hidden. An item without width has not
            // been laid out yet, and its centre would be no useful place to click.
            if (candidate->isVisible() && candidate->width() > 0) found = candidate;
          }
          return found != nullptr;
        },
        5000);
    if (found == nullptr) ADD_FAILURE() << "no visible item " << name.toStdString();
    return found;
  }

  // Clicks the centre of the item through the window, so normal hit testing applies and an overlay
  // lying above would take the press. A missing item has already been reported by item().
  void click(const QString& name) {
    QQuickItem* target = item(name);
    if (target == nullptr) return;
    QTest::mouseClick(&window, Qt::LeftButton, {},
                      target->mapToScene({target->width() / 2, target->height() / 2}).toPoint());
    QTest::qWait(30);
  }

  // Clicking gives the field focus; the window then forwards the keys to its focus item. Nothing
  // is cleared first, so text that the field already holds is not removed here.
  void typeInto(const QString& field, const QString& text) {
    click(field);
    for (const QChar c : text) {
      // Key code 0 with the character as text enters any character, blanks included, without
      // depending on a keyboard layout.
      QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
      QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
      QCoreApplication::sendEvent(&window, &press);
      QCoreApplication::sendEvent(&window, &release);
    }
  }

  // Returns a copy. For an unknown id it records a failure and gives a default device, so the
  // caller's comparisons run on harmless values instead of a null pointer.
  app::SavedDevice savedAs(const QString& id) {
    for (const app::SavedDevice& device : store->devices()) {
      if (device.id == id) return device;
    }
    ADD_FAILURE() << "nothing saved as " << id.toStdString();
    return {};
  }

  // Finds the first object of type T below the scene, to read the state behind the items. It
  // belongs to the scene and must not be used after TearDown has deleted that.
  template <typename T>
  T* model() {
    T* found = scene->findChild<T*>();
    EXPECT_NE(found, nullptr);
    return found;
  }

  std::unique_ptr<app::ConnectFlow> connectFlow;
  app::ConnectFlow& flow() { return *connectFlow; }
  // The service's address is read while the fixture is constructed, before SetUp() runs. This
  // works because the base part of the fixture is constructed first.
  app::AssistLinkService links{app::ServiceAddress::at(qt(service.url()))};
  // Declared before the window, so it is destroyed after it.
  QQmlEngine qml;
  QQuickWindow window;
  // Owned by the fixture, but as a plain pointer: TearDown deletes it at a chosen moment, ahead of
  // connectFlow.
  QQuickItem* scene = nullptr;
};

/// The same, with this computer's host agent running on a desktop of its own, so that the service
/// knows this computer as one of the account's.
class HostedRemoteTabTest : public RemoteTabTest {
 protected:
  // The desktop is set up before anything else, since host->init() starts the agent that runs on
  // it. The manager itself needs the store and the signed-in auth, so it follows the base SetUp.
  void SetUp() override {
    (void)programDesktop();
    RemoteTabTest::SetUp();
    host = std::make_unique<app::HostManager>(
        *store, *auth,
        app::HostManagerOptions{.agentFolder = QStringLiteral(QUORVANE_AGENT_FOLDER),
                                .serviceHost = qt(service.host()),
                                .signalingUrl = qt(service.signalingUrl())});
    settle(host->init());
    ASSERT_TRUE(host->isRunning()) << host->statusText().toStdString();
    // A running process is not yet a registered one. Listing devices and pairing go through the
    // service, so the tests start once it reports this computer online.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return service.isOnline(auth->token().toStdString(), store->hostDeviceId().toStdString()); },
        20'000));
  }

  void TearDown() override {
    // The agent is stopped and waited for while the store and auth that its manager refers to
    // still exist; the base fixture goes last.
    if (host) settle(host->stopHost());
    host.reset();
    RemoteTabTest::TearDown();
  }

  std::unique_ptr<app::HostManager> host;
};

/// The properties of the session screens asked for, oldest first.
QList<QVariantMap> viewers(const QSignalSpy& spy) {
  QList<QVariantMap> all;
  for (const QList<QVariant>& call : spy) all.append(call.at(0).toMap());
  return all;
}

// Runs a table of targets through the flow. A code target is saved and opens a page whose pending
// result stays open until viewerClosed(); a LAN address is saved too, but answered with a notice
// and an already finished result.
TEST_F(RemoteTabTest, TheConnectFlowRemembersEveryTargetAndOpensTheViewerOnlyForACode) {
  QSignalSpy opened(connectFlow.get(), &app::ConnectFlow::viewerRequested);
  QSignalSpy notices(connectFlow.get(), &app::ConnectFlow::notice);

  // One target with the entry it must leave in the store and the code its page must carry.
  struct Case {
    app::ConnectTarget target;
    const char* savedId;
    const char* savedName;
    const char* viewerCode;  ///< Empty when no page may open.
  };
  const Case cases[] = {
      {{.deviceId = "123 456 789", .password = "pw1"}, "p2p:123456789", "远程主机 123456789", "123456789"},
      {{.deviceId = "\t987 654\n321", .displayName = "书房", .password = "x"},
       "p2p:987654321",
       "书房",
       "987654321"},
      {{.hostIp = "192.168.1.20", .hostPort = 23900, .isP2p = false, .password = "lan"},
       "lan:192.168.1.20:23900",
       "局域网主机 192.168.1.20",
       ""},
  };
  for (const Case& c : cases) {
    // The spy collects over the whole loop, so a case is judged by the growth since this point.
    const qsizetype before = opened.size();
    // The request is emitted during this call, so the checks below follow without waiting.
    app::Pending<void> closed = flow().connectAndOpenViewer(c.target);
    const app::SavedDevice saved = savedAs(QString::fromUtf8(c.savedId));
    EXPECT_EQ(saved.name, QString::fromUtf8(c.savedName));
    EXPECT_EQ(saved.password, c.target.password);
    if (*c.viewerCode == 0) {
      EXPECT_EQ(opened.size(), before);
      // The count covers the loop so far: the two code targets before this one must have given no
      // notice.
      ASSERT_EQ(notices.size(), 1);
      EXPECT_EQ(notices.back().at(0).toString(), app::ConnectFlow::kPlainAddressRefused);
      EXPECT_TRUE(closed.isFinished());
      // No page was opened for this target, so there is none to report closed.
      continue;
    }
    ASSERT_EQ(opened.size(), before + 1);
    const QVariantMap page = opened.back().at(0).toMap();
    EXPECT_EQ(page.value("deviceId").toString(), QString::fromUtf8(c.viewerCode));
    EXPECT_EQ(page.value("password").toString(), c.target.password);
    EXPECT_EQ(page.value("displayName").toString(), QString::fromUtf8(c.savedName));
    EXPECT_TRUE(page.value("autoConnect").toBool());
    EXPECT_FALSE(closed.isFinished());  // the caller waits until the page has closed
    flow().viewerClosed();
    EXPECT_TRUE(closed.isFinished());
  }

  // An account device passes no password: the one saved for that code stays, the LAN entry moves down.
  flow().connectAndOpenViewer({.deviceId = "123456789", .displayName = "客厅", .password = ""});
  flow().viewerClosed();
  EXPECT_EQ(savedAs(QStringLiteral("p2p:123456789")).password, QStringLiteral("pw1"));
  EXPECT_EQ(savedAs(QStringLiteral("p2p:123456789")).name, QStringLiteral("客厅"));
  // Connecting again to 123456789 updates its entry, here with a new name, instead of adding a
  // fourth.
  EXPECT_EQ(store->devices().size(), 3);
  // The page gets the empty password that the caller passed, although the store keeps pw1 for that
  // code.
  EXPECT_EQ(viewers(opened).back().value("password").toString(), QString());

  // The stream configuration is read when the connection is asked for.
  store->setStreamConfig(store->streamConfig().copyWith({.fps = 144}));
  flow().connectAndOpenViewer({.deviceId = "123456789"});
  EXPECT_EQ(viewers(opened).back().value("streamConfig").toMap().value("fps").toInt(), 144);
}

// Follows typed text from the fields through the view model and the flow into the store. The
// stream starts at 1920x1080@60, so the later press on the top preset has to change width, height
// and rate.
TEST_F(RemoteTabTest, TheConnectCardSendsTheTypedCodeAndPasswordThroughTheFlow) {
  store->setStreamConfig(store->streamConfig().copyWith({.width = 1920, .height = 1080, .fps = 60}));
  showTab();
  QSignalSpy opened(connectFlow.get(), &app::ConnectFlow::viewerRequested);
  auto* tab = model<app::RemoteTabViewModel>();
  QSignalSpy toasts(tab, &app::RemoteTabViewModel::toast);

  // A code of blanks only is refused, and nothing is stored.
  typeInto("codeField", QStringLiteral("   "));
  click("startConnect");
  ASSERT_EQ(toasts.size(), 1);
  EXPECT_EQ(toasts.back().at(0).toString(), QStringLiteral("请输入 9 位远程设备代码"));
  EXPECT_TRUE(toasts.back().at(1).toBool());
  EXPECT_TRUE(store->devices().isEmpty());
  EXPECT_EQ(store->lastDeviceId(), QString());

  typeInto("codeField", QStringLiteral("619 204 881"));
  // The blanks at both ends are dropped and the leading zero survives, since the password is
  // handled as text: " 042917 " is sent and stored as "042917".
  typeInto("passwordField", QStringLiteral(" 042917 "));
  QTest::keyClick(&window, Qt::Key_Return);
  EXPECT_EQ(opened.size(), 0);  // Return in a field does not connect

  // The highest preset names its rate on the start button; other settings stay.
  const int bitrate = store->streamConfig().bitrateKbps;
  click("preset2");
  EXPECT_EQ(store->streamConfig().width, 3840);
  EXPECT_EQ(store->streamConfig().height, 2160);
  EXPECT_EQ(store->streamConfig().fps, 120);
  EXPECT_EQ(store->streamConfig().bitrateKbps, bitrate);
  EXPECT_EQ(tab->presetIndex(), 2);
  EXPECT_EQ(tab->startLabel(), QStringLiteral("发起 120Hz 远程控制"));

  click("startConnect");
  ASSERT_EQ(opened.size(), 1);
  const QVariantMap page = viewers(opened).back();
  EXPECT_EQ(page.value("deviceId").toString(), QStringLiteral("619204881"));
  EXPECT_EQ(page.value("password").toString(), QStringLiteral("042917"));
  EXPECT_EQ(page.value("displayName").toString(), QStringLiteral("远程主机 619204881"));
  EXPECT_EQ(store->lastDeviceId(), QStringLiteral("619204881"));
  EXPECT_EQ(store->lastPassword(), QStringLiteral("042917"));
  EXPECT_TRUE(store->useP2pMode());
  ASSERT_EQ(store->devices().size(), 1);
  EXPECT_EQ(store->devices().front().id, QStringLiteral("p2p:619204881"));
  // A connection by code names no port, and its saved entry holds 23800.
  EXPECT_EQ(store->devices().front().hostPort, 23800);
}

// Recent cards list the newest connection first, so the order of the two records below decides the
// card numbers: the printer's LAN entry is card 0 and the office is card 1.
TEST_F(RemoteTabTest, ARecentDeviceConnectsWithItsSavedValues) {
  store->recordConnection(QStringLiteral("办公室"), QStringLiteral("111222333"), {}, 24001, true,
                          QStringLiteral("saved1"));
  store->recordConnection(QStringLiteral("打印机旁"), {}, QStringLiteral("10.0.0.5"), 23850, false, {});
  showTab({1180, 1100});
  QSignalSpy opened(connectFlow.get(), &app::ConnectFlow::viewerRequested);
  QSignalSpy notices(connectFlow.get(), &app::ConnectFlow::notice);
  auto* tab = model<app::RemoteTabViewModel>();
  ASSERT_EQ(tab->recentDevices().size(), 2);

  click("recentCard1");  // the older, reached by code
  ASSERT_EQ(opened.size(), 1);
  EXPECT_EQ(viewers(opened).back().value("deviceId").toString(), QStringLiteral("111222333"));
  EXPECT_EQ(viewers(opened).back().value("password").toString(), QStringLiteral("saved1"));
  EXPECT_EQ(viewers(opened).back().value("displayName").toString(), QStringLiteral("办公室"));
  flow().viewerClosed();
  EXPECT_EQ(store->devices().front().id, QStringLiteral("p2p:111222333"));

  // The same card number now means another device. Connecting to the office moved it to the front,
  // which pushed the LAN entry from place 0 to place 1.
  click("recentCard1");  // now the LAN entry: refused, but moved to the top
  EXPECT_EQ(opened.size(), 1);
  EXPECT_EQ(notices.size(), 1);
  EXPECT_EQ(store->devices().front().id, QStringLiteral("lan:10.0.0.5:23850"));

  click("viewAll");
  // Reaches the scene through the tab's selectTab signal, which the root item writes into this
  // property.
  EXPECT_EQ(scene->property("selectedTab").toInt(), 1);
}

// Replaces the quality sheet with a double that reports a configuration on command, then checks
// that the report callback writes straight to the store and that the dismiss callback removes the
// sheet.
TEST_F(RemoteTabTest, AdvancedSettingsOpenTheQualitySheetWhoseChoicesAreStoredAtOnce) {
  TempFolder pages;
  const QString sheetFile = writePage(pages, "QualitySheet.qml", kQualitySheetDouble);
  store->setStreamConfig(store->streamConfig().copyWith({.width = 1920, .height = 1080, .fps = 60}));
  showTab();
  // The source has to be changed before the sheet is opened, as the press on the advanced button
  // loads it.
  item(QStringLiteral("connectCard"))->setProperty("qualitySheetSource", QUrl::fromLocalFile(sheetFile));
  auto* tab = model<app::RemoteTabViewModel>();
  EXPECT_EQ(tab->presetIndex(), 0);

  click("advanced");
  QQuickItem* sheet = item(QStringLiteral("qualitySheetDouble"));
  ASSERT_NE(sheet, nullptr);
  EXPECT_EQ(sheet->property("initial").toMap(), store->streamConfig().toMap());

  // Starting from the full stored map keeps the keys that are not touched, so the comparison below
  // covers the whole configuration and not just the four changes.
  QVariantMap chosen = store->streamConfig().toMap();
  chosen["width"] = 2560;
  chosen["height"] = 1440;
  chosen["fps"] = 120;
  chosen["screenOff"] = 3;
  // A QML function takes its parameters as QVariant, so the map is wrapped as one. The call stays
  // in this thread and has finished when it returns, hence no wait before the checks.
  QMetaObject::invokeMethod(sheet, "choose", Q_ARG(QVariant, chosen));
  EXPECT_EQ(store->streamConfig().toMap(), chosen) << "stored at once, without a confirmation";
  EXPECT_EQ(tab->presetIndex(), 1) << "the presets follow the sheet";

  QMetaObject::invokeMethod(sheet, "done");
  // The sheet may take a moment to close, so its removal from the item tree is awaited.
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return itemsNamed(window.contentItem(), "qualitySheetDouble").isEmpty(); }, 2000));
}

TEST_F(RemoteTabTest, TheQualitySheetHasItsOwnFrameWhoseWidthIsCappedOnTabletsOnly) {
  TempFolder pages;
  const QString sheetFile = writePage(pages, "QualitySheet.qml", kQualitySheetDouble);
  showTab();
  item(QStringLiteral("connectCard"))->setProperty("qualitySheetSource", QUrl::fromLocalFile(sheetFile));
  click("advanced");
  QQuickItem* panel = item(QStringLiteral("sheetPanel"));
  ASSERT_NE(panel, nullptr);
  // The panel's visual parent is the frame that carries the corner radius and the edge colour.
  QQuickItem* frame = panel->parentItem();
  EXPECT_EQ(frame->property("radius").toDouble(), 20.0);
  EXPECT_EQ(frame->property("edgeColor").value<QColor>(), AppTheme::instance().colors().borderStrong);
  EXPECT_TRUE(item(QStringLiteral("sheetTopEdge"))->isVisible()) << "the strong top edge";
  EXPECT_EQ(panel->width(), 540.0) << "a tablet-sized window caps the sheet";

  resize({560, 800});
  // The cap is lifted, not merely out of reach: 560 is wider than the 540 allowed before, so a
  // plain minimum of the window's width and 540 would fail here.
  EXPECT_EQ(panel->width(), 560.0) << "a narrow window gives the sheet its whole width";
}

// Uses the full shell to check the way into a session and back: the session route must go from
// depth 1 to the viewer and return to 1. Afterwards it follows the rail's indicator across a tab
// that has no rail entry.
TEST_F(RemoteTabTest, TheShellOpensTheSessionScreenFromTheRemoteTabAndClosesItAgain) {
  TempFolder pages;
  const QString viewerFile = writePage(pages, "Viewer.qml", kViewerDouble);
  show(kShell, {1180, 760});
  ASSERT_NE(item(QStringLiteral("hostCard")), nullptr);  // the shell opens on the Remote tab
  const QList<QQuickItem*> routes = itemsNamed(window.contentItem(), QStringLiteral("sessionRoute"));
  ASSERT_EQ(routes.size(), 1);
  QQuickItem* route = routes.front();
  EXPECT_EQ(route->property("depth").toInt(), 1) << "only the shell's own page";
  // Set before connecting, so the route loads the double in place of the live session screen.
  route->setProperty("viewerSource", QUrl::fromLocalFile(viewerFile));

  typeInto("codeField", QStringLiteral("123 456 789"));
  typeInto("passwordField", QStringLiteral("042917"));
  click("startConnect");
  QQuickItem* viewer = item(QStringLiteral("viewerDouble"));
  ASSERT_NE(viewer, nullptr);
  EXPECT_EQ(viewer->property("deviceId").toString(), QStringLiteral("123456789"));
  EXPECT_EQ(viewer->property("password").toString(), QStringLiteral("042917"));
  EXPECT_EQ(viewer->property("displayName").toString(), QStringLiteral("远程主机 123456789"));
  EXPECT_TRUE(viewer->property("autoConnect").toBool());
  EXPECT_EQ(store->devices().front().id, QStringLiteral("p2p:123456789"));

  // The double pops itself from its parent, the route's stack, as a screen that is left would.
  QMetaObject::invokeMethod(viewer, "leave");
  EXPECT_TRUE(QTest::qWaitFor(
      [&] { return itemsNamed(window.contentItem(), QStringLiteral("viewerDouble")).isEmpty(); }, 5000));
  EXPECT_EQ(route->property("depth").toInt(), 1);

  // The pointer is taken once and kept, so the checks below follow this very indicator through
  // both tab changes.
  QQuickItem* indicator = itemsNamed(window.contentItem(), QStringLiteral("railIndicator")).front();
  EXPECT_EQ(indicator->y(), 24);
  click("manageHardware");  // the credential card switches the shell's tab
  EXPECT_TRUE(itemsNamed(window.contentItem(), QStringLiteral("hostCard")).isEmpty());
  // The Hardware tab has no rail entry: the indicator goes, and stays where it stood.
  QTest::qWait(400);
  EXPECT_FALSE(indicator->isVisible());
  EXPECT_EQ(indicator->y(), 24);
  click("railEntry1");
  EXPECT_TRUE(indicator->isVisible());
  // The indicator moves from 24 at the first entry to 68 at the second, 44 further down. It gets
  // there by animation, so the test waits until it is within half a pixel.
  EXPECT_TRUE(QTest::qWaitFor([&] { return std::abs(indicator->y() - 68) < 0.5; }, 3000)) << indicator->y();
}

// Checks the static rules at values on both sides of their limits, without a window or store.
TEST(RemoteTabRules, PresetsColumnsAndLayoutFollowTheirThresholds) {
  // Width and rate together choose the preset, and -1 means none fits: 2560 at 120 is preset 1,
  // but 2560 at 60 is none. At 4096 wide, 60 frames still count as preset 2. The height is left at
  // its default.
  const std::tuple<int, int, int> presets[] = {{1920, 60, 0},  {1280, 30, 0},  {1920, 120, -1},
                                               {2560, 120, 1}, {2560, 60, -1}, {4096, 60, 2}};
  for (const auto& [width, fps, index] : presets) {
    app::StreamConfig config;
    config.width = width;
    config.fps = fps;
    EXPECT_EQ(app::RemoteTabViewModel::presetFor(config), index) << width << "@" << fps;
  }
  // The pairs stand one unit apart around the limits: a second column from 540 on, a third from
  // 860 on.
  const std::pair<double, int> columns[] = {{539, 1}, {540, 2}, {859, 2}, {860, 3}};
  for (const auto& [width, count] : columns)
    EXPECT_EQ(app::RemoteTabViewModel::columnsFor(width), count) << width;
  EXPECT_FALSE(app::RemoteTabViewModel::sideBySide(739));
  EXPECT_TRUE(app::RemoteTabViewModel::sideBySide(740));
}

// Values are escaped as form data: a blank becomes +, a literal + becomes %2B, and the colon
// between address and port becomes %3A, while ~ _ . and - stay. The host name is trimmed first, so
// one of blanks alone drops its parameter, as a payload without a LAN address has no ip.
TEST(PairingLink, EncodesEachValueAsAQueryComponent) {
  const std::pair<app::PairingPayload, const char*> cases[] = {
      {{.deviceId = "123456789",
        .password = "042917",
        .lanIp = "192.168.1.20",
        .udpPort = 23800,
        .hostName = "my pc"},
       "quorvane://connect?id=123456789&pwd=042917&ip=192.168.1.20%3A23800&name=my+pc"},
      {{.deviceId = "123456789", .password = "042917", .hostName = "  "},
       "quorvane://connect?id=123456789&pwd=042917"},
      {{.deviceId = "1",
        .password = "a&b=c",
        .lanIp = "10.0.0.2",
        .udpPort = 1024,
        .hostName = " 客厅 PC+1 "},
       "quorvane://connect?id=1&pwd=a%26b%3Dc&ip=10.0.0.2%3A1024&name=%E5%AE%A2%E5%8E%85+PC%2B1"},
      {{.deviceId = "9", .password = "x", .hostName = "a~b_c.d-e"},
       "quorvane://connect?id=9&pwd=x&name=a~b_c.d-e"},
  };
  for (const auto& [payload, link] : cases) EXPECT_EQ(payload.link(), QString::fromUtf8(link));
}

// Builds the expected link by hand from the store, then reads the code back from a picture of the
// whole window with an independent decoder. It goes on to check the dimmed background and three
// ways to close the dialog.
TEST_F(RemoteTabTest, TheQrCodeOnScreenDecodesToThePairingLink) {
  showTab();
  auto* card = model<app::HostCardViewModel>();
  QString expected = QStringLiteral("quorvane://connect?id=") + store->hostDeviceId() +
                     QStringLiteral("&pwd=") + store->hostPassword() + QStringLiteral("&ip=127.0.0.1%3A") +
                     QString::number(store->hostUdpPort());
  const QString hostName = QSysInfo::machineHostName().trimmed();
  // The name is appended below without escaping. This holds just for letters, digits, dots and
  // hyphens, so a machine with another name stops here instead of failing on a wrong comparison.
  ASSERT_TRUE(QRegularExpression(QStringLiteral("^[A-Za-z0-9.-]*$")).match(hostName).hasMatch());
  if (!hostName.isEmpty()) expected += QStringLiteral("&name=") + hostName;
  EXPECT_EQ(card->pairingLink(), expected);

  // Waits until the matrix has been destroyed, not merely hidden, so that a later opening cannot
  // be mistaken for the earlier one.
  const auto closed = [&] {
    return QTest::qWaitFor([&] { return scene->findChildren<QQuickItem*>("pairingMatrix").isEmpty(); }, 5000);
  };
  // A point in the window's corner that the dialog's card does not cover. It serves twice: to
  // measure the barrier's colour and as the tap that closes the dialog.
  const QPoint outside(6, 6);
  // Taken before the dialog opens, as the reference for the dimmed colour.
  const QColor bare = window.grabWindow().pixelColor(outside);
  click("scanChip");
  ASSERT_NE(item("pairingMatrix"), nullptr);
  // Lets the opening animation end; a half-faded barrier or a scaled code would spoil the picture.
  QTest::qWait(400);
  const QImage opened = window.grabWindow();
  EXPECT_EQ(decodeWithZbar(opened, QStringLiteral("qr-dialog")), expected);
  // Its barrier is black at 54 %, whatever the theme's dialogs use.
  const QColor dimmed = opened.pixelColor(outside);
  for (const auto& [under, over] :
       {std::pair{bare.red(), dimmed.red()}, {bare.green(), dimmed.green()}, {bare.blue(), dimmed.blue()}}) {
    // Black at 54 % leaves 46 % of the colour below: a channel of 200 must come out near 92. The
    // tolerance of 3 absorbs rounding in blending.
    EXPECT_NEAR(over, under * 0.46, 3) << under;
  }

  // The close button and a tap outside the card close it.
  click("closeQr");
  ASSERT_TRUE(closed());
  click("scanChip");
  ASSERT_NE(item("pairingMatrix"), nullptr);
  QTest::qWait(400);
  QTest::mouseClick(&window, Qt::LeftButton, {}, outside);
  ASSERT_TRUE(closed());
  click("scanChip");
  ASSERT_NE(item("pairingMatrix"), nullptr);
  QTest::qWait(400);

  // The link stays fixed while the dialog is open, and copying it closes the dialog.
  card->renewPassword();
  click("copyPairLink");
  EXPECT_EQ(QGuiApplication::clipboard()->text(), expected);
  EXPECT_TRUE(closed());
}

// The short link has 42 characters and the long one 248. A QR code grows in modules with its
// content, so in the same 148 px the modules get smaller, and the picture must still decode.
TEST_F(RemoteTabTest, ALongerLinkNeedsALargerCodeInTheSameArea) {
  show(kMatrix, {176, 176});
  const QString shortLink = QStringLiteral("quorvane://connect?id=123456789&pwd=042917");
  const QString longLink = shortLink + QStringLiteral("&name=") + QString(200, u'a');
  auto* matrix = scene->findChild<app::PairingMatrix*>();
  ASSERT_NE(matrix, nullptr);
  int modules = 0;
  for (const QString& link : {shortLink, longLink}) {
    scene->setProperty("payload", link);
    QTest::qWait(50);
    // The first pass merely needs a positive count; the second must exceed the first.
    EXPECT_GT(matrix->modules(), modules);
    modules = matrix->modules();
    EXPECT_EQ(decodeWithZbar(window.grabWindow(), QStringLiteral("qr-%1").arg(link.size())), link);
  }
}

// Two of the account's devices are online: a second agent and this computer. Both cards get a
// press; the other device must connect with an empty password, while this computer's button is
// disabled and opens nothing.
TEST_F(HostedRemoteTabTest, AnOnlineAccountDeviceConnectsWithoutAPasswordAndThisComputerDoesNot) {
  RunningAgent other({.signalingUrl = service.signalingUrl(), .authToken = auth->token().toStdString()});
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return service.isOnline(auth->token().toStdString(), RunningAgent::kDeviceId); }, 20'000));
  // Fetches the device list now that both agents are known to be online; the cards are then built
  // from two entries.
  listDevicesNow();
  ASSERT_EQ(auth->accountDevices().size(), 2);
  showTab({1180, 1100});
  QSignalSpy opened(connectFlow.get(), &app::ConnectFlow::viewerRequested);
  // Looked up without item(), which would wait five seconds for visibility and then report a
  // failure.
  EXPECT_EQ(itemsNamed(window.contentItem(), QStringLiteral("emptyHint")).front()->isVisible(), false);
  EXPECT_TRUE(item(QStringLiteral("onlinePill")) != nullptr);
  window.grabWindow().save(QStringLiteral(QUORVANE_SCREENSHOTS "/remote-account-devices.png"));

  // The order in which the service lists the two devices is not assumed; the device id decides
  // which expectations apply.
  for (int index = 0; index < 2; ++index) {
    const app::AccountDevice device = auth->accountDevices()[index];
    QQuickItem* card = item(QStringLiteral("accountCard%1").arg(index));
    ASSERT_NE(card, nullptr);
    // Both cards have a button of this name, so the search starts at one card. click() would take
    // the last visible match instead.
    QQuickItem* button = itemsNamed(card, QStringLiteral("accountConnect")).front();
    const qsizetype before = opened.size();
    QTest::mouseClick(&window, Qt::LeftButton, {},
                      button->mapToScene({button->width() / 2, button->height() / 2}).toPoint());
    if (device.deviceId == store->hostDeviceId()) {
      EXPECT_FALSE(button->isEnabled());
      EXPECT_EQ(opened.size(), before);
      continue;
    }
    ASSERT_EQ(opened.size(), before + 1);
    const QVariantMap page = viewers(opened).back();
    EXPECT_EQ(page.value("deviceId").toString(), QString::fromLatin1(RunningAgent::kDeviceId));
    EXPECT_EQ(page.value("password").toString(), QString());
    EXPECT_EQ(page.value("displayName").toString(),
              device.deviceName.isEmpty() ? QStringLiteral("远程主机 123456789") : device.deviceName);
    // The address that the account reports goes into the saved entry, although the connection is
    // made by code.
    EXPECT_EQ(savedAs(QStringLiteral("p2p:123456789")).hostIp, device.lanIp);
    flow().viewerClosed();
  }
  // One press of the two may have opened a page.
  EXPECT_EQ(opened.size(), 1);
}

// Renewing the password has to reach the agent, which is restarted for it. The proof is from
// outside: a viewer pairs with the new password and is refused with the old one.
TEST_F(HostedRemoteTabTest, ARenewedPasswordRestartsTheAgentWhichThenRefusesTheOldOne) {
  app::AssistLinkKeeper keeper(links);
  // Built with the host manager, unlike the cards of the other tests that pass null, because the
  // renewal must restart its agent.
  app::HostCardViewModel card(*store, *auth, host.get(), keeper);
  const QString old = store->hostPassword();
  const std::optional<qint64> firstAgent = host->agentPid();
  card.renewPassword();
  const QString renewed = store->hostPassword();
  ASSERT_NE(renewed, old);
  EXPECT_EQ(card.passwordText(), renewed);
  // isRunning() alone could still describe the old process; the changed process id shows that the
  // restart has happened.
  ASSERT_TRUE(QTest::qWaitFor([&] { return host->isRunning() && host->agentPid() != firstAgent; }, 20'000));
  const std::string deviceId = store->hostDeviceId().toStdString();
  // The new process must also have registered, as pairing finds it through the service.
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return service.isOnline(auth->token().toStdString(), deviceId); }, 20'000));

  ScriptedViewer withNew;
  EXPECT_TRUE(withNew.pair(
      {.signalingUrl = service.signalingUrl(), .deviceId = deviceId, .password = renewed.toStdString()}));
  // Wrong passwords come last: the agent may hold back a viewer that keeps trying them.
  ScriptedViewer withOld;
  EXPECT_FALSE(withOld.pair(
      {.signalingUrl = service.signalingUrl(), .deviceId = deviceId, .password = old.toStdString()}));
}

// Takes the badge from its resting text to a live report: a scripted viewer pairs, connects
// directly and asks for a stream, and the card has to show that stream's size and rate.
TEST_F(HostedRemoteTabTest, ThePipelineBadgeShowsWhatTheAgentReportsOfItsSession) {
  app::ShellServices::install(
      {.store = store.get(), .auth = auth.get(), .hostManager = host.get(), .serviceUrl = qt(service.url())});
  // The tab needs 740 after 48 of margins for two columns: 800 - 48 = 752 still qualifies, and
  // leaves the badge little room.
  showTab({800, 900});  // the narrowest side by side
  app::HostCardViewModel& card = *model<app::HostCardViewModel>();
  // The label of default readings is what the card shows as long as no report has come in.
  const QString before = app::HostReadings().pipelineLabel;
  EXPECT_EQ(card.pipelineLabel(), before);  // the agent has started no pipeline yet

  ScriptedViewer viewer;
  ASSERT_TRUE(viewer.pair({.signalingUrl = service.signalingUrl(),
                           .deviceId = store->hostDeviceId().toStdString(),
                           .password = store->hostPassword().toStdString()}));
  // Media goes straight to the agent's UDP port, which is read from the running host instead of
  // being assumed.
  ASSERT_TRUE(viewer.connectDirectly(static_cast<uint16_t>(host->activeUdpPort())));
  ASSERT_TRUE(viewer.configure(
      {.width = 640, .height = 360, .fps = 30, .bitrateKbps = 4000_kbps, .codec = wire::VideoCodec::H264}));
  QSignalSpy changed(&card, &app::HostCardViewModel::changed);
  ASSERT_TRUE(QTest::qWaitFor([&] { return card.pipelineLabel() != before; }, 20'000));
  EXPECT_FALSE(changed.isEmpty());
  EXPECT_TRUE(card.pipelineLabel().contains(QStringLiteral("640x360@30Hz")))
      << card.pipelineLabel().toStdString();
  EXPECT_FALSE(card.pipelineLabel().contains(u'|'));

  // However long the report, its badge stays inside the card.
  QTest::qWait(100);
  QQuickItem* hostCard = item(QStringLiteral("hostCard"));
  QQuickItem* badge = item(QStringLiteral("pipelineBadge"));
  ASSERT_TRUE(hostCard && badge);
  // Mapped into the card's coordinates, so the right edges can be compared even though the badge
  // is nested deeper.
  const QRectF inCard = badge->mapRectToItem(hostCard, QRectF(0, 0, badge->width(), badge->height()));
  // The badge has to keep the card's inner margin of 20, not just stay within its border.
  EXPECT_LE(inCard.right(), hostCard->width() - 20);
  window.grabWindow().save(QStringLiteral(QUORVANE_SCREENSHOTS "/remote-pipeline-800.png"));
}

TEST(AssistCountdown, ShowsWholeMinutesAndSeconds) {
  // A fixed instant keeps the table independent of the clock.
  const QDateTime now = QDateTime::fromSecsSinceEpoch(1'800'000'000);
  // Parts of a second are cut off, so 899'500 ms shows 14:59. Minutes do not roll over into hours:
  // 4'500'000 ms is 75:00. Exactly 0 left still reads 00:00; the expired text begins below zero.
  const std::pair<qint64, const char*> cases[] = {
      {900'000, "15:00"},   {899'500, "14:59"}, {65'000, "01:05"}, {5'000, "00:05"},
      {4'500'000, "75:00"}, {0, "00:00"},       {-1, "已过期"},
  };
  for (const auto& [leftMs, text] : cases) {
    EXPECT_EQ(app::AssistLinkKeeper::remainText(now.addMSecs(leftMs), now), QString::fromUtf8(text))
        << leftMs;
  }
}

// Follows one-time links from creation to their end. The keeper holds the link and the card merely
// shows it, so a card can be destroyed and a new one on the same keeper can still revoke the link.
TEST_F(HostedRemoteTabTest, AnAssistLinkCountsDownOutlivesTheTabAndIsKeptUntilReallyRevoked) {
  QDateTime now = QDateTime::currentDateTime();
  // The keeper reads time through this lambda, which refers to the local variable; the test jumps
  // through a link's lifetime by assigning to it. The variable is declared first, so it outlives
  // the keeper.
  app::AssistLinkKeeper keeper(links, [&] { return now; });
  auto card = std::make_unique<app::HostCardViewModel>(*store, *auth, nullptr, keeper);
  QSignalSpy toasts(card.get(), &app::HostCardViewModel::toast);
  card->generateAssist();
  EXPECT_TRUE(card->generating());
  card->generateAssist();  // a second press while one is made does nothing
  // A toast without an active link means that creation failed. Waiting for either ends the wait
  // early, and the next line prints the toast.
  ASSERT_TRUE(QTest::qWaitFor([&] { return card->assistActive() || !toasts.isEmpty(); }, 10'000));
  ASSERT_TRUE(card->assistActive()) << toasts.back().at(0).toString().toStdString();
  EXPECT_FALSE(card->generating());
  ASSERT_EQ(toasts.size(), 1);
  EXPECT_EQ(toasts.back().at(0).toString(),
            QStringLiteral("已生成一次性协助链接并复制分享口令，发给好友即可免密直连"));
  // A copy, because the keeper drops its record once the link has ended, while the token and the
  // end time are still used below.
  const app::AssistLinkRecord link = *keeper.link();
  EXPECT_EQ(QGuiApplication::clipboard()->text(), link.shareText);

  // The countdown follows the clock at each tick, and the link goes at the first tick past its end.
  for (const auto& [left, line] : {std::pair{899'500, "14:59"}, {65'000, "01:05"}, {5'000, "00:05"}}) {
    now = link.expiresAt.addMSecs(-left);
    // Moving the clock changes nothing by itself in the card's line; the tick makes the keeper
    // look at it again.
    keeper.tick();
    EXPECT_EQ(card->assistLine(), QStringLiteral("协助链接有效 · 剩余 ") + QString::fromUtf8(line));
  }

  // A new tab of the same session finds the link still live.
  now = link.expiresAt.addSecs(-60);
  // Stands for closing the tab. The service is then asked directly whether the link has survived.
  card.reset();
  const auto meta = [&] {
    return service.call("GET", "/api/v1/assist-links/" + link.token.toStdString() + "/meta").body;
  };
  // The fallback is the opposite of what is expected, here and after the revocation, so an answer
  // without the field fails instead of passing by accident.
  EXPECT_EQ(meta().value("valid", false), true);

  app::HostCardViewModel owner(*store, *auth, nullptr, keeper);
  ASSERT_TRUE(owner.assistActive());
  QSignalSpy revoked(&owner, &app::HostCardViewModel::toast);
  owner.revokeAssist();
  ASSERT_TRUE(revoked.wait(10'000));
  EXPECT_EQ(revoked.back().at(0).toString(), QStringLiteral("一次性协助链接已立即作废"));
  EXPECT_FALSE(owner.assistActive());
  EXPECT_EQ(meta().value("valid", true), false);

  // Expiry ends a link too.
  owner.generateAssist();
  ASSERT_TRUE(QTest::qWaitFor([&] { return owner.assistActive(); }, 10'000));
  // The clock passes the end by a second. The remaining time reads expired at once, while the link
  // leaves the card at the tick that follows.
  now = keeper.link()->expiresAt.addSecs(1);
  EXPECT_EQ(keeper.remainText(), QStringLiteral("已过期"));
  keeper.tick();
  EXPECT_FALSE(owner.assistActive());
}

// One keeper serves the card and the account menu across several accounts. The test goes through
// an orderly sign-out, a session already ended at the service, a change of account and a dropped
// session, and the card must show no link after any of them.
TEST_F(HostedRemoteTabTest, SigningOutEndsTheAccountsAssistLinkAndTheNextAccountNeverSeesIt) {
  app::AssistLinkKeeper keeper(links);
  app::HostCardViewModel card(*store, *auth, nullptr, keeper);
  // Signing out goes through this view model, which is given the keeper and so can end the link
  // along with the session.
  app::AccountCardViewModel account(*auth, nullptr, &keeper);
  const auto makeLink = [&] {
    QSignalSpy made(&card, &app::HostCardViewModel::toast);
    card.generateAssist();
    EXPECT_TRUE(made.wait(10'000));
    // value() gives a default for a missing entry, so the message can be built even when no toast
    // arrived.
    EXPECT_TRUE(card.assistActive()) << made.value(0).value(0).toString().toStdString();
    // With no link, an empty record is returned and the checks that follow fail in the usual way.
    return keeper.link().value_or(app::AssistLinkRecord{});
  };
  const auto stillValid = [&](const app::AssistLinkRecord& link) {
    // Asks the service itself, not the app's record. An answer without the field counts as not
    // valid.
    return service.call("GET", "/api/v1/assist-links/" + link.token.toStdString() + "/meta")
        .body.value("valid", false);
  };
  const auto signOut = [&] {
    account.logout();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !auth->isLoggedIn(); }, 10'000));
  };
  const auto signIn = [&](const std::string& phone) {
    settle(auth->login(qt(phone), qt(RunningService::kPassword), qt(service.passCaptcha())));
    EXPECT_TRUE(auth->isLoggedIn());
  };

  // Signing out revokes the link at the service and forgets it here.
  const app::AssistLinkRecord first = makeLink();
  signOut();
  EXPECT_FALSE(card.assistActive());
  EXPECT_FALSE(stillValid(first));

  // A session that the service ended behind the app's back cannot revoke its link: the card says so
  // and keeps it, and signing out still forgets it.
  signIn("13800000000");
  const app::AssistLinkRecord second = makeLink();
  // Ends the session at the service directly. The app is not told and goes on with a token that is
  // no longer accepted.
  ASSERT_EQ(service.call("POST", "/api/auth/logout", auth->token().toStdString()).status, 200);
  QSignalSpy toasts(&card, &app::HostCardViewModel::toast);
  card.revokeAssist();
  ASSERT_TRUE(toasts.wait(10'000));
  EXPECT_TRUE(toasts.back().at(0).toString().startsWith(QStringLiteral("作废失败：")));
  EXPECT_TRUE(card.assistActive());
  signOut();
  EXPECT_FALSE(card.assistActive());
  // Forgetting a link here and revoking it there are separate: the card is empty after the
  // sign-out, yet the service still honours the token.
  EXPECT_TRUE(stillValid(second)) << "it could not be revoked, and lives until it expires";

  // The next account on this computer neither sees a link nor has one to revoke.
  service.signUp("13612345671");
  signIn("13612345671");
  EXPECT_FALSE(card.assistActive());
  card.revokeAssist();
  // wait() counts new emissions alone, so the earlier failure toast does not matter. With no link
  // to revoke, the call must stay silent.
  EXPECT_FALSE(toasts.wait(500));

  // A session lost without signing out loses its link as well.
  signOut();
  signIn("13800000000");
  makeLink();
  auth->clearSession();
  EXPECT_FALSE(card.assistActive());
}

/// The frames that the window draws in the given time.
int framesDrawnIn(QQuickWindow& window, std::chrono::milliseconds time) {
  // Counts buffer swaps, which happen when the window has actually rendered, while the wait keeps
  // the event loop running.
  int frames = 0;
  const QMetaObject::Connection counting =
      QObject::connect(&window, &QQuickWindow::frameSwapped, [&] { ++frames; });
  QTest::qWait(static_cast<int>(time.count()));
  // The lambda refers to a local variable, so the connection must end before this function
  // returns.
  QObject::disconnect(counting);
  return frames;
}

// Measures that an idle shell stops rendering. After 800 ms without input the status dots must
// stop pulsing, and the frame count must fall from a steady stream to at most one in a second; a
// mouse move starts both again.
TEST_F(HostedRemoteTabTest, TheShellDrawsNoFramesAtRestAndBreathesAgainAtTheNextInput) {
  using app::design::QvRest;
  using namespace std::chrono_literals;
  // Installed again with the host manager, so the shell's status dots can reflect the running
  // agent.
  app::ShellServices::install(
      {.store = store.get(), .auth = auth.get(), .hostManager = host.get(), .serviceUrl = qt(service.url())});
  // The status dots stand still under the test harness: here they must move as for a person.
  qunsetenv("QUORVANE_UNDER_TEST");
  QvRest::instance().setRestAfter(800ms);
  // Undoes both process-wide settings when the test ends, also when an ASSERT returns early. A
  // shared_ptr calls its deleter even for a null pointer, which a unique_ptr would not do.
  const std::shared_ptr<void> restore(nullptr, [](void*) {
    QvRest::instance().setRestAfter(QvRest::kRestAfter);
    qputenv("QUORVANE_UNDER_TEST", "1");
  });
  show(kShell, {1180, 760});
  ASSERT_NE(item(QStringLiteral("hostCard")), nullptr);
  QList<QQuickItem*> dots;
  // A std::function, because the lambda calls itself by name while walking down the tree.
  const std::function<void(QQuickItem*)> collect = [&](QQuickItem* under) {
    for (QQuickItem* child : under->childItems()) {
      // The engine appends a generated suffix to the class name of a type written in QML, so just
      // the beginning is compared.
      if (QString::fromLatin1(child->metaObject()->className()).startsWith(u"QvPulseDot")) dots.append(child);
      collect(child);
    }
  };
  collect(window.contentItem());
  const auto breathing = [&] {
    return std::count_if(dots.begin(), dots.end(),
                         [](QQuickItem* dot) { return dot->property("pulsing").toBool(); });
  };

  // A mouse move counts as input and wakes the rest watch, whatever time loading the shell has
  // taken.
  QTest::mouseMove(&window, {600, 400});
  ASSERT_TRUE(QvRest::instance().awake());
  EXPECT_GE(breathing(), 2);  // the title bar's pill and the rail's tile: the host agent runs
  EXPECT_GT(framesDrawnIn(window, 500ms), 5);

  ASSERT_TRUE(QTest::qWaitFor([] { return !QvRest::instance().awake(); }, 5000));
  QTest::qWait(300);  // the last frame asked for is drawn
  EXPECT_EQ(breathing(), 0);
  // One frame is tolerated for a repaint that was already on its way.
  EXPECT_LE(framesDrawnIn(window, 1000ms), 1);

  QTest::mouseMove(&window, {610, 410});
  EXPECT_GE(breathing(), 2);
  EXPECT_GT(framesDrawnIn(window, 500ms), 5);
  window.hide();  // closed into the tray, the dots rest at once
  EXPECT_EQ(breathing(), 0);
}

// One check object must notice an invitation from three sources and ask before acting. The first
// is accepted and has to connect by token; the other two are declined and may not connect at all.
TEST_F(HostedRemoteTabTest, TheShellOffersAnInvitationFromTheOpeningLinkALiveLinkAndTheClipboard) {
  // This computer's links, made by its own service instance, are never offered back to it: the
  // shell's watch asks a second one.
  app::AssistLinkService shellLinks{app::ServiceAddress::at(qt(service.url()))};
  // Creates a link at the service and returns its share text, the form in which a person would
  // pass it on; empty if none was made in time.
  const auto makeLink = [&] {
    std::optional<app::AssistLinkRecord> made;
    links.createAssistLink(*auth, store->hostDeviceId(), QStringLiteral("书房电脑"))
        .then([&](const app::AssistLinkRecord& record) { made = record; });
    EXPECT_TRUE(QTest::qWaitFor([&] { return made.has_value(); }, 10'000));
    return made ? made->shareText : QString();
  };
  const QString opening = makeLink();
  // The answer must be in place before checkAtStart() asks the engine for the link.
  engine.answer("getInitialDeepLink", [&](const QVariant&) { return app::MethodAnswer::of(opening); });
  app::AssistInviteCheck invites(*store, *auth, shellLinks);
  QSignalSpy asked(&invites, &app::AssistInviteCheck::confirmRequested);
  // Hides the helper function of the same name for the rest of this test.
  QSignalSpy viewers(&invites, &app::AssistInviteCheck::viewerRequested);

  // At start, the link that opened the app: accepted, it connects through the token and opens the
  // session screen without a code or password.
  invites.checkAtStart();
  ASSERT_TRUE(asked.wait(10'000));
  EXPECT_EQ(asked.back().at(0).toString(), QStringLiteral("检测到一次性协助邀请"));
  EXPECT_TRUE(
      asked.back().at(1).toString().startsWith(QStringLiteral("检测到来自「书房电脑」的一次性协助链接")));
  invites.answer(true);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !viewers.isEmpty(); }, 10'000));
  const QVariantMap page = viewers.back().at(0).toMap();
  EXPECT_EQ(page.value("deviceId").toString(), QString());
  EXPECT_EQ(page.value("password").toString(), QString());
  EXPECT_EQ(page.value("displayName").toString(), QStringLiteral("书房电脑"));
  // The connection has already been requested from the engine with the token, so the page must not
  // start one of its own.
  EXPECT_FALSE(page.value("autoConnect").toBool());
  const QList<EngineDouble::Call> connects = engine.callsOf(QStringLiteral("connectP2p"));
  ASSERT_EQ(connects.size(), 1);
  EXPECT_FALSE(connects.front().arguments.toMap().value("assistToken").toString().isEmpty());
  // Reports the session screen as gone before the next invitation arrives.
  invites.viewerClosed();

  // A link that reaches the running app, declined: no connection.
  engine.emitEvent({{"type", "deep_link"}, {"url", makeLink()}});
  ASSERT_TRUE(asked.wait(10'000));
  invites.answer(false);
  // Gives a wrong connection time to show up. The count of 1 below is the accepted link from
  // before.
  QTest::qWait(200);
  EXPECT_EQ(engine.callsOf(QStringLiteral("connectP2p")).size(), 1);

  // Back in the foreground, a link copied meanwhile.
  QGuiApplication::clipboard()->setText(makeLink());
  // Leaving and returning is played by emitting the application's own signals; the return makes
  // the check look at the clipboard.
  emit qApp->applicationStateChanged(Qt::ApplicationInactive);
  emit qApp->applicationStateChanged(Qt::ApplicationActive);
  ASSERT_TRUE(asked.wait(10'000));
  // One question for each source: the opening link, the live link and the clipboard.
  EXPECT_EQ(asked.size(), 3);
  invites.answer(false);
}

// The link is made while signed in, because creating one takes the account; then the account signs
// out, so the sign-in screen has just the link to work with. The request that reaches the engine
// may carry the link's token but neither account token nor device code.
TEST_F(HostedRemoteTabTest, TheSignInScreenOffersALiveLinkAndOpensItsSessionForASignedOutViewer) {
  // The process's assist links, which the screen asks, go to this service as in the app.
  qputenv("QUORVANE_SERVICE_URL", service.url().c_str());
  std::optional<app::AssistLinkRecord> made;
  links.createAssistLink(*auth, store->hostDeviceId(), QStringLiteral("书房电脑"))
      .then([&](const app::AssistLinkRecord& record) { made = record; });
  ASSERT_TRUE(QTest::qWaitFor([&] { return made.has_value(); }, 10'000));
  // Nobody is signed in on this side, and the clipboard holds no link to be noticed at start.
  settle(auth->logout());
  ASSERT_FALSE(auth->isLoggedIn());
  QGuiApplication::clipboard()->clear();

  TempFolder pages;
  const QString viewerFile = writePage(pages, "Viewer.qml", kViewerDouble);
  show(R"(
import QtQuick
import Quorvane.Design
import Quorvane.Shell
Item {
    LoginScreen { id: login; anchors.fill: parent }
    QvOverlayHost { anchors.fill: parent; backdrop: login }
}
)",
       {1180, 760});
  const QList<QQuickItem*> routes = itemsNamed(window.contentItem(), QStringLiteral("sessionRoute"));
  ASSERT_EQ(routes.size(), 1);
  routes.front()->setProperty("viewerSource", QUrl::fromLocalFile(viewerFile));
  // Time for an unwanted question at start to appear, before the next line checks that there is
  // none.
  QTest::qWait(500);
  EXPECT_TRUE(itemsNamed(window.contentItem(), QStringLiteral("assistInviteText")).isEmpty());

  // The share text has several lines and the last is the link itself; section() with -1 picks it,
  // as the system would hand over a bare link.
  engine.emitEvent({{"type", "deep_link"}, {"url", made->shareText.section(u'\n', -1)}});
  QQuickItem* text = item(QStringLiteral("assistInviteText"));
  ASSERT_NE(text, nullptr);
  EXPECT_TRUE(
      text->property("text").toString().startsWith(QStringLiteral("检测到来自「书房电脑」的一次性协助链接")))
      << text->property("text").toString().toStdString();
  EXPECT_EQ(item(QStringLiteral("assistDecline"))->property("label").toString(), QStringLiteral("暂不连接"));
  EXPECT_EQ(item(QStringLiteral("assistAccept"))->property("label").toString(), QStringLiteral("立即连接"));
  // Showing the question must not connect; the engine is asked after the answer.
  EXPECT_TRUE(engine.callsOf(QStringLiteral("connectP2p")).isEmpty());

  // Accepted: it connects by the link's token alone and opens the session over the sign-in screen.
  click(QStringLiteral("assistAccept"));
  QQuickItem* viewer = item(QStringLiteral("viewerDouble"));
  ASSERT_NE(viewer, nullptr);
  EXPECT_EQ(viewer->property("deviceId").toString(), QString());
  EXPECT_EQ(viewer->property("password").toString(), QString());
  EXPECT_EQ(viewer->property("displayName").toString(), QStringLiteral("书房电脑"));
  EXPECT_FALSE(viewer->property("autoConnect").toBool());
  const QList<EngineDouble::Call> connects = engine.callsOf(QStringLiteral("connectP2p"));
  ASSERT_EQ(connects.size(), 1);
  const QVariantMap request = connects.front().arguments.toMap();
  EXPECT_EQ(request.value("assistToken").toString(), made->token);
  EXPECT_EQ(request.value("authToken").toString(), QString());
  EXPECT_EQ(request.value("deviceId").toString(), QString());
}

// Runs without a host manager, so nothing has to restart when the password changes. Hiding affects
// the displayed text alone: copying still takes the stored password, and a renewal leaves it
// hidden.
TEST_F(RemoteTabTest, TheCardCopiesHidesAndRenewsThePassword) {
  app::AssistLinkKeeper keeper(links);
  app::HostCardViewModel card(*store, *auth, nullptr, keeper);
  const QString before = store->hostPassword();
  card.togglePassword();
  EXPECT_EQ(card.passwordText(), QStringLiteral("••••••"));
  card.copyPassword();
  EXPECT_EQ(QGuiApplication::clipboard()->text(), before);  // the real digits, also while hidden
  EXPECT_TRUE(card.passwordCopied());
  card.renewPassword();
  const QString after = store->hostPassword();
  EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9]{6}$")).match(after).hasMatch());
  EXPECT_TRUE(card.passwordHidden());
  card.togglePassword();
  EXPECT_EQ(card.passwordText(), after);
  card.copyCode();
  EXPECT_EQ(QGuiApplication::clipboard()->text(), store->hostDeviceId());
  // The code is split into groups for reading; joined without a separator they must give the
  // stored id again.
  EXPECT_EQ(card.codeGroups().join(QString()), store->hostDeviceId());
  // The marks that confirm a copy fall back by themselves after a while.
  EXPECT_TRUE(QTest::qWaitFor([&] { return !card.codeCopied() && !card.passwordCopied(); }, 5000));
}

/// The items of a QML type under `root`, by the type's name.
QList<QQuickItem*> itemsOfType(QQuickItem* root, const char* type) {
  // Searches the QObject tree, unlike itemsNamed(), which follows visual parents. The name is
  // compared as a prefix because of the engine's generated suffix, so a type whose name merely
  // starts the same way would match too.
  QList<QQuickItem*> found;
  for (QQuickItem* candidate : root->findChildren<QQuickItem*>()) {
    if (QString::fromLatin1(candidate->metaObject()->className()).startsWith(QLatin1String(type)))
      found.append(candidate);
  }
  return found;
}

// The item's own rectangle in scene coordinates, with transforms of its ancestors applied, so
// items from different parents can be compared.
QRectF sceneRect(const QQuickItem* item) {
  return item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
}

// Walks through four window sizes and both themes, checking the arrangement by geometry and saving
// a picture of each combination for the eye.
TEST_F(RemoteTabTest, TheTabStacksItsCardsWhenNarrowAndLooksRightInBothThemes) {
  store->recordConnection(QStringLiteral("办公室"), QStringLiteral("111222333"), {}, 23800, true, {});
  store->recordConnection(QStringLiteral("打印机旁"), {}, QStringLiteral("10.0.0.5"), 23850, false, {});
  showTab();
  // The theme belongs to the whole process, so the mode found here is put back at the end for the
  // tests that follow.
  const int mode = AppTheme::instance().themeMode();
  for (const QSize size : {QSize(900, 620), QSize(1180, 760), QSize(700, 620), QSize(600, 620)}) {
    resize(size);
    QQuickItem* host = item("hostCard");
    QQuickItem* connect = item("connectCard");
    ASSERT_TRUE(host && connect);
    // The margins take 48 off the window: 900 leaves 852 and 1180 leaves 1132, so the cards stand
    // side by side; 700 leaves 652 and 600 leaves 552, so they stack.
    const bool sideBySide = size.width() - 48 >= 740;
    // Equal tops mean side by side; when stacked, the tops must differ.
    EXPECT_EQ(connect->y() == host->y(), sideBySide) << size.width();
    EXPECT_EQ(connect->height() == host->height(), sideBySide || connect->height() == host->height());
    EXPECT_GE(host->height(), 382);
    // The account caption stays at every width, giving way to the buttons beside it by eliding.
    QQuickItem* caption = itemsNamed(window.contentItem(), QStringLiteral("accountCaption")).front();
    QQuickItem* refresh = itemsNamed(window.contentItem(), QStringLiteral("refreshDevices")).front();
    EXPECT_TRUE(caption->isVisible()) << size.width();
    EXPECT_GT(caption->width(), 0) << size.width();
    // The caption has to end before the refresh button begins, so at narrow widths it must shorten
    // instead of running underneath.
    EXPECT_LT(sceneRect(caption).right(), sceneRect(refresh).left()) << size.width();
    for (const int theme : {AppTheme::Light, AppTheme::Dark}) {
      AppTheme::instance().setThemeMode(theme);
      QTest::qWait(800);  // the theme's colours cross-fade
      const QImage picture = window.grabWindow();
      EXPECT_EQ(picture.size(), size);
      picture.save(QStringLiteral(QUORVANE_SCREENSHOTS "/remote-%1x%2-%3.png")
                       .arg(size.width())
                       .arg(size.height())
                       .arg(theme == AppTheme::Light ? QStringLiteral("light") : QStringLiteral("dark")));
    }
  }
  AppTheme::instance().setThemeMode(mode);
}

/// Under the parent test, on an X server with Mesa's GL, where the shader effects of a flight draw.
constexpr const char* kFlightChild = "QUORVANE_FLIGHT_CHILD";

TEST(SessionRoute, TheWallpaperFliesFromTheRemoteAndDevicesCardsIntoTheSessionScreen) {
  // Starts the test program again for the FlightOnScreen tests, with the variable that lets them
  // run. The 1280x1200 screen holds their 1180x1100 window.
  const ChildRun child = rerunOnGlDesktop("FlightOnScreen.*", {{kFlightChild, "1"}}, 1280, 1200);
  EXPECT_EQ(child.status, 0) << child.output;
  // The exit status is also 0 when a test was skipped or none matched, so the summary has to
  // report one test as passed.
  EXPECT_NE(child.output.find("[  PASSED  ] 1 test"), std::string::npos) << child.output;
}

// The signed-in remote tab on a GL desktop with animations slowed down. openAndWatch() takes
// pictures while a session opens, and leaveSession() brings the shell back to rest before the next
// opening.
class FlightOnScreen : public RemoteTabTest {
 protected:
  void SetUp() override {
    // In an ordinary run the variable is absent and the test is skipped here, before any service
    // or window is prepared.
    if (qEnvironmentVariableIsEmpty(kFlightChild)) GTEST_SKIP() << "runs under SessionRoute's own X server";
    RemoteTabTest::SetUp();
    // Mesa draws the window in software: routes slowed down show several frames of each flight.
    QUnifiedTimer::instance()->setSlowModeEnabled(true);
    QUnifiedTimer::instance()->setSlowdownFactor(kSlowdown);
  }

  void TearDown() override {
    QUnifiedTimer::instance()->setSlowModeEnabled(false);
    RemoteTabTest::TearDown();
  }

  // Animations take twelve times as long: one of 300 ms lasts 3.6 s.
  static constexpr qreal kSlowdown = 12;

  // Looked up anew at each call; the shell has to be showing, as an empty result has no front.
  QQuickItem* route() { return itemsNamed(window.contentItem(), QStringLiteral("sessionRoute")).front(); }

  /// Opens the session screen from `picture`'s card with `open`, grabbing frames while the route
  /// runs; answers how many of them showed the wallpaper in flight, beyond the card.
  int openAndWatch(QQuickItem* picture, const std::function<void()>& open, const QString& name) {
    // Measured before opening, while the card is at rest: this is where the flight has to start.
    const QRectF card = sceneRect(picture);
    open();
    int seen = 0;
    // The limit of 80 pictures ends the loop even if the route never comes to rest; the wait after
    // it then reports the failure.
    for (int frame = 0; frame < 80 && route()->property("busy").toBool(); ++frame) {
      QList<QQuickItem*> flights;
      for (const QVariant& flight : route()->property("flightList").toList())
        flights.append(qvariant_cast<QQuickItem*>(flight));
      // Rendered before the positions are read below, with no event loop run in between, so
      // picture and geometry belong together.
      const QImage image = window.grabWindow();
      for (QQuickItem* flight : flights) {
        if (flight->property("kind").toString() != QLatin1String("wallpaper")) continue;
        // It leaves from the card that carries the tag, whatever else shows the same device.
        EXPECT_EQ(flight->property("fromRect").toRectF().toRect(), card.toRect()) << name.toStdString();
        const QRectF place = sceneRect(flight);
        // Skips the two ends of the flight, where the picture still looks like the card or already
        // fills the screen. In an 1180 px window, widths from 1.2 times the card up to 1062 count.
        if (place.width() < 1.2 * card.width() || place.width() > 0.9 * window.width()) continue;
        // A point of the flying picture that the card never covered: the generated blue wallpaper.
        const QPointF at = place.topLeft() + QPointF(0.1 * place.width(), 0.1 * place.height());
        if (card.contains(at)) continue;
        // A grabbed picture is measured in device pixels and the scene in logical ones, hence the
        // factor.
        const QRgb pixel = image.pixel(at.toPoint() * image.devicePixelRatio());
        // Blue has to lead red by more than 30 steps, which a grey or neutral background does not
        // reach.
        if (qBlue(pixel) > qRed(pixel) + 30) {
          if (seen == 0) image.save(QStringLiteral(QUORVANE_SCREENSHOTS "/flight-%1.png").arg(name));
          ++seen;
        }
      }
      QTest::qWait(15);
    }
    // The caller goes on with the opened session, so the transition must be over even when the
    // loop stopped early.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !route()->property("busy").toBool(); }, 5000));
    return seen;
  }

  void leaveSession() {
    // The real session screen is open here, so it is left through its own session object and not
    // through a double's function.
    auto* viewer = qvariant_cast<QQuickItem*>(route()->property("viewer"));
    ASSERT_NE(viewer, nullptr);
    auto* session = qvariant_cast<QObject*>(viewer->property("session"));
    QMetaObject::invokeMethod(session, "disconnectAndBack");
    ASSERT_TRUE(QTest::qWaitFor([&] { return route()->property("depth").toInt() == 1; }, 5000));
    // Depth 1 does not yet mean rest: the flight back may still run, and a new opening would mix
    // with it.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !route()->property("busy").toBool(); }, 5000));
  }
};

// Opens the same account device from the Remote tab and then from the Devices tab; in both cases
// the wallpaper must be seen between the card and the full screen.
TEST_F(FlightOnScreen, FromBothTabs) {
  RunningAgent other({.signalingUrl = service.signalingUrl(), .authToken = auth->token().toStdString()});
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return service.isOnline(auth->token().toStdString(), RunningAgent::kDeviceId); }, 20'000));
  listDevicesNow();
  // No host agent runs under this fixture, so the other agent is the account's single device.
  ASSERT_EQ(auth->accountDevices().size(), 1);
  // The same computer saved with blanks in its code: a recent card that shows the same wallpaper,
  // and so may carry none of its tags.
  store->upsertDevice({.id = QStringLiteral("p2p:dup"),
                       .name = QStringLiteral("书房"),
                       .isP2p = true,
                       .deviceId = QStringLiteral("123 456 789")});
  show(kShell, {1180, 1100});

  QQuickItem* accountCard = item(QStringLiteral("accountCard0"));
  QQuickItem* recentCard = item(QStringLiteral("recentCard0"));
  ASSERT_NE(accountCard, nullptr);
  ASSERT_NE(recentCard, nullptr);
  QQuickItem* picture = itemsOfType(accountCard, "DeviceWallpaperHero").front();
  QQuickItem* badge = itemsOfType(accountCard, "DeviceWallpaperStatusBadge").front();
  // Two cards show the same device, but one source may own the flight; the recent card therefore
  // has to have its own switched off.
  EXPECT_FALSE(itemsOfType(recentCard, "DeviceWallpaperHero").front()->property("enableHero").toBool());
  EXPECT_EQ(badge->opacity(), 1);

  QQuickItem* button = itemsNamed(accountCard, QStringLiteral("accountConnect")).front();
  const int remoteFrames = openAndWatch(
      picture,
      [&] {
        QTest::mouseClick(&window, Qt::LeftButton, {},
                          button->mapToScene({button->width() / 2, button->height() / 2}).toPoint());
      },
      QStringLiteral("remote"));
  EXPECT_GE(remoteFrames, 1) << "no frame showed the wallpaper on its way";
  // The session screen is still open at this point; the badge must be back once it has been left.
  EXPECT_EQ(badge->opacity(), 0) << "the covered card's badge has faded";
  leaveSession();
  EXPECT_EQ(badge->opacity(), 1);

  click(QStringLiteral("railEntry1"));
  // Lets the change of tab finish, so that the card is measured at its final place.
  QTest::qWait(400);
  QQuickItem* devicesPicture = item(QStringLiteral("accountPicture"));
  ASSERT_NE(devicesPicture, nullptr);
  const int devicesFrames = openAndWatch(
      itemsOfType(devicesPicture, "DeviceWallpaperHero").front(),
      [&] {
        QTest::mouseClick(
            &window, Qt::LeftButton, {},
            devicesPicture->mapToScene({devicesPicture->width() / 2, devicesPicture->height() / 4})
                .toPoint());
      },
      QStringLiteral("devices"));
  EXPECT_GE(devicesFrames, 1) << "no frame showed the wallpaper on its way";
  leaveSession();
}

}  // namespace
}  // namespace quorvane::test
