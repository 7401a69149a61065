/*
 * Drives the Hardware tab with clicks and typed keys over a signed-in store, an auth service and a
 * host manager, then checks what the page shows against what the manager and the store report.
 * Each test calls useHost before showTab, because the tab gets its services from ShellServices,
 * which useHost fills. Starts and restarts take time, so the tests wait on a condition with a
 * deadline instead of reading the state right after a click. A restart is proved by a changed
 * process id, since the running flag reads the same before and after it.
 */
#include <QClipboard>
#include <QGuiApplication>
#include <QSignalSpy>

#include "../manage/manage_scene.h"
#include "app/services/host_manager.h"
#include "app/shell/hardware_tab_view_model.h"
#include "support/desktop/desktop.h"

namespace quorvane::test {
namespace {

/// The Hardware tab over the real service and this computer's real host agent, on a desktop of
/// the agent's own, signed in but with the agent not started yet.
class HardwareTabTest : public ManageTest {
 protected:
  void SetUp() override {
    (void)programDesktop();
    ManageTest::SetUp();
    store->setAuthSession(qt(service.signUp()), QStringLiteral("13800000000"), {});
    // Auto start is switched off before any host manager exists, so that init() in useHost leaves
    // the agent stopped. The tests that begin with a stopped agent rest on this.
    store->updateHostSettings({.hostAutoStart = false});
    auth = std::make_unique<app::AuthService>(
        *store, app::AuthOptions{.address = app::ServiceAddress::at(qt(service.url())), .limits = kQuick});
    settle(auth->init());
    ASSERT_TRUE(auth->isLoggedIn());
  }

  void TearDown() override {
    closeScreen();
    // The order matters: the screen is closed first because it reads the manager, and the agent is
    // stopped while its manager still exists. host is null if SetUp failed before a test could
    // call useHost.
    if (host) settle(host->stopHost());
    host.reset();
    ManageTest::TearDown();
  }

  /// The host manager the tab reads, with the agent looked for in `agentFolder`.
  void useHost(const QString& agentFolder = QStringLiteral(QUORVANE_AGENT_FOLDER)) {
    host = std::make_unique<app::HostManager>(
        *store, *auth,
        app::HostManagerOptions{.agentFolder = agentFolder,
                                .serviceHost = qt(service.host()),
                                .signalingUrl = qt(service.signalingUrl())});
    settle(host->init());
    // The services are handed over as plain pointers, so the store, auth and host must outlive the
    // screen built on them.
    app::ShellServices::install({.store = store.get(),
                                 .auth = auth.get(),
                                 .hostManager = host.get(),
                                 .serviceUrl = qt(service.url())});
  }

  void showTab(QSize size = {1180, 760}) { showScreen("DesktopHardwareTab { anchors.fill: parent }", size); }

  app::HardwareTabViewModel* model() { return root->findChild<app::HardwareTabViewModel*>(); }

  /// The value shown in the row of that name.
  QString valueOf(const char* row) {
    // The value may sit at any depth inside the row. A missing row or value gives an empty string,
    // so a comparison fails with a readable message instead of a crash.
    QQuickItem* found = item(row);
    if (found == nullptr) return {};
    for (QQuickItem* child : found->findChildren<QQuickItem*>()) {
      if (child->objectName() == u"infoValue") return child->property("text").toString();
    }
    return {};
  }

  QString textOf(const char* name) {
    QQuickItem* found = item(name);
    return found != nullptr ? found->property("text").toString() : QString();
  }

  // Waits up to 20 seconds for a running agent whose process id differs from `before`. With
  // std::nullopt any known process id will do, which suits an agent that was stopped.
  bool agentRunsAnew(std::optional<qint64> before) {
    return QTest::qWaitFor(
        [&] { return host->isRunning() && host->agentPid() && host->agentPid() != before; }, 20'000);
  }

  std::unique_ptr<app::HostManager> host;
};

TEST_F(HardwareTabTest, ShowsTheAgentsStatesAndEveryButtonRestartsIt) {
  useHost();
  showTab();
  ASSERT_FALSE(host->isRunning());
  // Not started: the defaults, and a note that they are not this run's.
  EXPECT_EQ(model()->phase(), QStringLiteral("stopped"));
  EXPECT_EQ(valueOf("statusRow"), QStringLiteral("未启动"));
  EXPECT_TRUE(textOf("agentNoteText").startsWith(QStringLiteral("被控引擎未运行")));
  EXPECT_EQ(valueOf("encoderRow"), QStringLiteral("X11 SHM · x264 / x265"));
  EXPECT_EQ(valueOf("vddRow"), QStringLiteral("未安装（当前为软件黑屏遮罩兜底）"));
  EXPECT_EQ(valueOf("gamepadRow"),
            QStringLiteral("未安装（主控端连接实体手柄时需在宿主机安装 MIT 开源 ViGEmBus 驱动）"));
  EXPECT_EQ(textOf("adminBadge"), QStringLiteral("标准权限"));
  shoot(QStringLiteral("hardware-stopped"));

  // "重启被控引擎" starts a stopped agent, showing the start under way first.
  QStringList phases;
  // Notes a phase only when it differs from the last one noted, as one phase can bring several
  // change signals. Listening is needed because "starting" may be over before a polling wait
  // looks.
  QObject::connect(model(), &app::HardwareTabViewModel::changed, root, [&] {
    if (phases.isEmpty() || phases.back() != model()->phase()) phases << model()->phase();
  });
  click("restartAgent");
  ASSERT_TRUE(agentRunsAnew(std::nullopt)) << host->statusText().toStdString();
  EXPECT_TRUE(phases.contains(QStringLiteral("starting"))) << phases.join(u',').toStdString();
  EXPECT_EQ(phases.back(), QStringLiteral("running"));
  const QString running = QStringLiteral("运行中 · UDP %1").arg(store->hostUdpPort());
  ASSERT_TRUE(QTest::qWaitFor([&] { return valueOf("statusRow") == running; }, 5000))
      << valueOf("statusRow").toStdString();
  EXPECT_TRUE(visible("agentNote").isEmpty());
  // This agent reports no privilege, virtual display or gamepad driver of other hosts' kinds.
  EXPECT_EQ(textOf("adminBadge"), QStringLiteral("标准权限"));
  EXPECT_EQ(textOf("cardBadge"), QStringLiteral("未安装"));
  shoot(QStringLiteral("hardware-running"));

  // Each "重新检测" restarts the running agent: a new process, running again.
  for (const char* button : {"vddRedetect", "gamepadRedetect", "restartAgent"}) {
    // The id is read again in each round, so every button has to replace the process that the
    // button before it left running.
    const auto before = host->agentPid();
    click(button);
    EXPECT_TRUE(agentRunsAnew(before)) << button;
    EXPECT_TRUE(QTest::qWaitFor([&] { return valueOf("statusRow") == running; }, 5000)) << button;
  }
}

TEST_F(HardwareTabTest, AnAgentThatCannotStartShowsWhy) {
  const TempFolder empty;
  // The folder exists but holds no agent, so the start gets as far as looking for the program and
  // ends in the "failed" phase.
  useHost(QString::fromStdString(empty.path().string()));
  showTab();
  click("restartAgent");
  ASSERT_TRUE(QTest::qWaitFor([&] { return model()->phase() == u"failed"; }, 5000))
      << model()->phase().toStdString();
  EXPECT_EQ(valueOf("statusRow"), QStringLiteral("未找到 quorvane-host-mac（仅主控可用）"));
  EXPECT_TRUE(textOf("agentNoteText").startsWith(QStringLiteral("被控引擎未能运行")));
  EXPECT_FALSE(host->isRunning());
  shoot(QStringLiteral("hardware-failed"));
}

TEST_F(HardwareTabTest, StoresTheCommandsTrimmedAndRestartsOnlyARunningAgent) {
  useHost();
  showTab();
  click("vddScripts");
  click("vddPlugField");
  typeText(QStringLiteral("  vdd plug --wide  "));
  press(Qt::Key_Return);  // Does nothing in the plug field.
  // Typing goes on in the second field, which needs the form to be still open after the first
  // Return.
  ASSERT_NE(item("vddUnplugField"), nullptr);
  click("vddUnplugField");
  typeText(QStringLiteral(" vdd unplug "));
  shoot(QStringLiteral("hardware-commands"));
  press(Qt::Key_Return);
  ASSERT_TRUE(QTest::qWaitFor([&] { return visible("vddUnplugField").isEmpty(); }, 5000));
  EXPECT_EQ(store->vddPlugCmd(), QStringLiteral("vdd plug --wide"));
  EXPECT_EQ(store->vddUnplugCmd(), QStringLiteral("vdd unplug"));
  // A start set off by saving might come a little later, so the test gives it half a second; an
  // immediate check could pass too early.
  QTest::qWait(500);
  EXPECT_FALSE(host->isRunning() || host->isStarting());

  // Reopened, it shows what is stored; saving with the button restarts the running agent, and
  // blanks are stored as nothing.
  settle(host->startHost());
  ASSERT_TRUE(host->isRunning());
  const auto before = host->agentPid();
  click("vddScripts");
  EXPECT_EQ(item("vddPlugField")->property("text").toString(), QStringLiteral("vdd plug --wide"));
  EXPECT_EQ(item("vddUnplugField")->property("text").toString(), QStringLiteral("vdd unplug"));
  // Setting the property replaces the whole stored text, whatever the cursor or the selection.
  item("vddUnplugField")->setProperty("text", QStringLiteral("   "));
  click("vddSave");
  EXPECT_TRUE(agentRunsAnew(before));
  EXPECT_EQ(store->vddUnplugCmd(), QString());

  // Cancelling stores nothing.
  click("vddScripts");
  item("vddPlugField")->setProperty("text", QStringLiteral("other"));
  click("vddCancel");
  // The store is read only once the form has closed, so that a save made on closing would be
  // noticed.
  ASSERT_TRUE(QTest::qWaitFor([&] { return visible("vddPlugField").isEmpty(); }, 5000));
  EXPECT_EQ(store->vddPlugCmd(), QStringLiteral("vdd plug --wide"));
}

// The widths lie on both sides of the switch: 727 leaves 679 for the content and stacks the cards,
// while 728 leaves exactly 680 and sets them side by side.
TEST_F(HardwareTabTest, TheTopCardsStandSideBySideFrom680Wide) {
  useHost();
  showTab();
  // The page's padding is 24 on each side.
  for (const auto& [width, sideBySide] :
       {std::pair{727, false}, std::pair{728, true}, std::pair{1180, true}}) {
    resize({width, 760});
    QTest::qWait(50);
    QQuickItem* pipeline = item("pipelineCard");
    QQuickItem* vdd = item("vddCard");
    ASSERT_TRUE(pipeline && vdd);
    EXPECT_EQ(
        root->findChild<QQuickItem*>(QStringLiteral("hardwareTab"))->property("contentWidth").toDouble(),
        width - 48);
    // The gap is 16 in both arrangements. Side by side, the cards share one width and one height;
    // stacked, the second takes the whole content width, 679 in a window of 727.
    if (sideBySide) {
      EXPECT_EQ(vdd->y(), pipeline->y()) << width;
      EXPECT_EQ(vdd->width(), pipeline->width()) << width;
      EXPECT_EQ(vdd->height(), pipeline->height()) << width;
      EXPECT_EQ(vdd->x(), pipeline->x() + pipeline->width() + 16) << width;
    } else {
      EXPECT_EQ(vdd->x(), pipeline->x()) << width;
      EXPECT_EQ(vdd->y(), pipeline->y() + pipeline->height() + 16) << width;
      EXPECT_EQ(vdd->width(), width - 48) << width;
    }
  }
}

TEST_F(HardwareTabTest, CopiesTheDriverPageWhateverTheDriverState) {
  // Set before the tab is built and the button clicked, so that the copied text can be told from
  // the default page.
  qputenv("QUORVANE_GAMEPAD_DRIVER_URL", "https://drivers.example/gamepad");
  useHost();
  showTab();
  click("copyDriverPage");
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("https://drivers.example/gamepad"));
  EXPECT_TRUE(
      QTest::qWaitFor([&] { return toast() == QStringLiteral("已复制 ViGEmBus 官方下载链接"); }, 3000));
  // With the variable gone, driverPage() must give the default again, so an address remembered
  // from the click would fail the last check.
  qunsetenv("QUORVANE_GAMEPAD_DRIVER_URL");
  EXPECT_EQ(app::HardwareTabViewModel::driverPage(), app::HardwareTabViewModel::kDefaultDriverPage);
}

}  // namespace
}  // namespace quorvane::test
