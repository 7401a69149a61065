#include "app/services/host_manager.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTest>
#include <fstream>

#include "app/services/account/await.h"
#include "app/services/auth_service.h"
#include "app/services/captcha_client.h"
#include "app/services/corner_hud_service.h"
#include "app/services/engine_double/engine_double.h"
#include "app/services/host_agent_process.h"
#include "app/services/local_store.h"
#include "base/text.h"
#include "platform/udp_socket.h"
#include "platform/web_socket.h"
#include "support/desktop/desktop.h"
#include "support/service/running_service.h"
#include "support/temp_folder.h"

namespace quorvane::test {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

constexpr const char* kPhone = "13700000000";

QString qt(const std::string& text) {
  return QString::fromStdString(text);
}

/// Our children that run `name`, found by reading /proc.
std::vector<pid_t> childrenNamed(const std::string& name) {
  std::vector<pid_t> found;
  for (const auto& entry : fs::directory_iterator("/proc")) {
    const std::string stat = readFile(entry.path() / "stat");
    const size_t open = stat.find('(');
    const size_t close = stat.rfind(')');
    if (open == std::string::npos || close == std::string::npos) continue;
    std::istringstream rest(stat.substr(close + 2));
    std::string state;
    pid_t parent = 0;
    rest >> state >> parent;
    if (parent == getpid() && state != "Z" && stat.substr(open + 1, close - open - 1) == name) {
      found.push_back(std::stoi(entry.path().filename().string()));
    }
  }
  return found;
}

/// A stand-in agent that ignores SIGTERM, built beside the tests.
fs::path stubbornAgent() {
  return fs::path(builtProgram("quorvane-host-mac")).parent_path().parent_path() / "test-bin" /
         "stubborn_agent";
}

bool isGone(qint64 pid) {
  const std::string stat = readFile(fs::path("/proc") / std::to_string(pid) / "stat");
  return stat.empty() || stat.find(") Z") != std::string::npos;
}

/// An agent that ignores SIGTERM, has written a whole line and half of the next, and is heard by a
/// listener that outlives it.
struct StubbornAgent {
  StubbornAgent() {
    QObject::connect(process, &app::HostAgentProcess::started, &listener,
                     [this](qint64 started) { pid = started; });
    QObject::connect(process, &app::HostAgentProcess::lineRead, &listener,
                     [this](const QString& line) { heard << line; });
    QObject::connect(process, &app::HostAgentProcess::exited, &listener, [this](int) { exited = true; });
    process->start({.program = "/bin/sh",
                    .arguments = {"-c", "trap '' TERM; echo whole; printf half; exec sleep 60"},
                    .workingFolder = QString::fromStdString(folder.path().string()),
                    .secrets = {}});
  }

  TempFolder folder;
  app::HostAgentProcess* process = new app::HostAgentProcess;
  QObject listener;
  qint64 pid = 0;
  QStringList heard;
  bool exited = false;
};

// The app may go while such an agent is still there, as when it quits during the agent's grace. The
// agent is killed then, the half line and the exit come too late for anyone to hear, and a stop that
// waits for the grace to end is over.
TEST(HostAgentProcess, OneDestroyedWhileItsAgentRunsKillsItAndSaysNothingMore) {
  for (const bool stopping : {false, true}) {
    SCOPED_TRACE(stopping ? "stopping" : "running");
    StubbornAgent agent;
    ASSERT_TRUE(QTest::qWaitFor([&] { return !agent.heard.isEmpty(); }, 30'000));
    ASSERT_NE(agent.pid, 0);
    const app::Pending<void> stopped = stopping ? agent.process->stop() : app::Pending<void>();

    delete agent.process;
    EXPECT_EQ(agent.heard, QStringList{"whole"});
    EXPECT_FALSE(agent.exited);
    EXPECT_TRUE(isGone(agent.pid));
    if (stopping) {
      EXPECT_TRUE(stopped.isFinished() && !stopped.isCanceled());
    }
  }
}

/// A signed-in app: store, account client and host agent manager, against a real account service.
class HostManagerTest : public testing::Test {
 protected:
  void SetUp() override {
    engine.filesDir = qt(appFiles.path().string());
    app::RemoteEngine::install(engine, engine);
    qputenv("XDG_DATA_HOME", agentData.path().c_str());
    qputenv("PULSE_SERVER", "unix:/nonexistent");
    qputenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent");
    qputenv("QUORVANE_SERVICE_URL", service.url().c_str());
    store = std::make_unique<app::LocalStore>(app::RemoteEngine());
    await(store->init());
    // A port that the system has just found free: any other in its range may be held by some socket.
    store->updateHostSettings({.hostUdpPort = platform::UdpSocket::open()->localPort()});
    cards = std::make_unique<app::CornerHudService>(app::RemoteEngine());
    auth = accountClient();
    service.signUp(kPhone);
    await(auth->login(kPhone, RunningService::kPassword, qt(service.passCaptcha())));
    ASSERT_TRUE(auth->isLoggedIn());
  }

  std::unique_ptr<app::AuthService> accountClient() {
    return std::make_unique<app::AuthService>(
        *store, app::AuthOptions{.address = app::ServiceAddress::at(qt(service.url())),
                                 .openUrl = [](const QUrl&) { return true; }});
  }

  std::unique_ptr<app::HostManager> managerIn(const fs::path& folder) {
    return std::make_unique<app::HostManager>(
        *store, *auth,
        app::HostManagerOptions{.agentFolder = qt(folder.string()),
                                .serviceHost = qt(service.host()),
                                .signalingUrl = qt(service.signalingUrl()),
                                .cards = cards.get()});
  }

  /// A folder whose agent is `program`.
  fs::path agentFolderWith(const fs::path& program) {
    fs::create_symlink(program, stand.path() / "quorvane-host-mac");
    return stand.path();
  }

  /// A folder whose agent is a shell script.
  fs::path agentFolderWithScript(const std::string& body) {
    const fs::path script = stand.path() / "quorvane-host-mac";
    writeFile(script, "#!/bin/sh\n" + body);
    fs::permissions(script, fs::perms::owner_all);
    return stand.path();
  }

  [[nodiscard]] std::string token() const { return auth->token().toStdString(); }

  RunningService service;
  TempFolder appFiles;
  TempFolder agentData;
  TempFolder stand;
  EngineDouble engine;
  std::unique_ptr<app::LocalStore> store;
  std::unique_ptr<app::CornerHudService> cards;
  std::unique_ptr<app::AuthService> auth;
};

/// What the service answers a viewer that asks to be paired with the device.
json pairWith(const RunningService& service, const std::string& token, const std::string& deviceId,
              const std::string& password) {
  platform::WebSocket socket;
  if (!socket.connect(service.signalingUrl(), kPatience)) return nullptr;
  socket.send(json{{"type", "pair"},
                   {"auth_token", token},
                   {"device_id", deviceId},
                   {"password", password},
                   {"pub_key", toBase64(asBytes(std::string(32, 'k')))}}
                  .dump());
  const auto reply = socket.receive(kPatience);
  return json::parse(reply.text, nullptr, false);
}

TEST_F(HostManagerTest, TheRealAgentRegistersWithSecretsThatNeverReachItsCommandLine) {
  const Desktop desktop;
  auto manager = managerIn(fs::path(builtProgram("quorvane-host-mac")).parent_path());
  await(manager->startHost());
  ASSERT_TRUE(manager->isRunning()) << manager->statusText().toStdString();
  const qint64 pid = manager->agentPid().value();

  // The agent counts as started once its exec is past the point of no return; the kernel shows its
  // arguments a moment later, and an empty line until then.
  const fs::path cmdline = fs::path("/proc") / std::to_string(pid) / "cmdline";
  ASSERT_TRUE(QTest::qWaitFor([&] { return !readFile(cmdline).empty(); }, 30'000));
  std::string commandLine = readFile(cmdline);
  std::ranges::replace(commandLine, '\0', ' ');
  EXPECT_NE(commandLine.find("--stdin-secrets"), std::string::npos) << commandLine;
  EXPECT_NE(commandLine.find("--id " + store->hostDeviceId().toStdString()), std::string::npos)
      << commandLine;
  EXPECT_EQ(commandLine.find(store->hostPassword().toStdString()), std::string::npos) << commandLine;
  EXPECT_EQ(commandLine.find(token()), std::string::npos) << commandLine;

  ASSERT_TRUE(QTest::qWaitFor([&] { return manager->signalingOnline(); }, 30'000));
  EXPECT_TRUE(manager->natLabel().startsWith("信令已在线 · "));
  const std::string deviceId = store->hostDeviceId().toStdString();
  EXPECT_TRUE(service.isOnline(token(), deviceId));
  // Another account gets in with the host password only, so the agent registered with it.
  const std::string stranger = service.signUp("13700000001");
  EXPECT_EQ(pairWith(service, stranger, deviceId, "000000x").value("error", ""), "设备密码错误");
  EXPECT_EQ(pairWith(service, stranger, deviceId, store->hostPassword().toStdString()).value("type", ""),
            "peer_pair");

  await(manager->stopHost());
  EXPECT_FALSE(manager->isRunning());
  EXPECT_EQ(manager->statusText(), "已暂停共享");
  EXPECT_TRUE(QTest::qWaitFor([&] { return isGone(pid); }, 30'000));
  const QStringList lines = manager->readLogsSince(0).second;
  EXPECT_TRUE(
      lines.first().startsWith(QString("[Host] Started PID=%1 (ID=%2, Port=").arg(pid).arg(qt(deviceId))));
  EXPECT_EQ(lines.last(), "[Host] Stopped by user");
}

TEST_F(HostManagerTest, AnExpiredSessionStopsTheAgent) {
  const Desktop desktop;
  auto manager = managerIn(fs::path(builtProgram("quorvane-host-mac")).parent_path());
  await(manager->init());
  ASSERT_TRUE(manager->isRunning()) << manager->statusText().toStdString();
  const qint64 pid = manager->agentPid().value();

  ASSERT_EQ(service.call("POST", "/api/auth/logout", token()).status, 200);
  await(auth->refreshProfile());
  EXPECT_FALSE(auth->isLoggedIn());
  EXPECT_FALSE(manager->isRunning());
  EXPECT_EQ(manager->statusText(), "已暂停共享");
  EXPECT_TRUE(QTest::qWaitFor([&] { return isGone(pid); }, 30'000));
}

TEST_F(HostManagerTest, AnAgentThatIgnoresSigtermIsKilledAfterItsGrace) {
  auto manager = managerIn(agentFolderWith(stubbornAgent()));
  await(manager->startHost());
  ASSERT_TRUE(manager->isRunning());
  const qint64 pid = manager->agentPid().value();
  ASSERT_TRUE(QTest::qWaitFor([&] { return fs::exists(stand.path() / "input"); }, 30'000));
  EXPECT_EQ(readFile(stand.path() / "input"),
            "password=" + store->hostPassword().toStdString() + "\nauth_token=" + token() + "\n");
  ASSERT_TRUE(QTest::qWaitFor([&] { return manager->activeUdpPort() == 23999; }, 30'000));

  QElapsedTimer stopping;
  stopping.start();
  await(manager->stopHost());
  EXPECT_GE(stopping.elapsed(), app::HostAgentProcess::kStopGrace.count());
  EXPECT_EQ(readFile(stand.path() / "terms"), "TERM\n");
  EXPECT_TRUE(QTest::qWaitFor([&] { return isGone(pid); }, 30'000));
  EXPECT_EQ(manager->statusText(), "已暂停共享");

  // Signed out, only the password goes.
  auth->clearSession();
  fs::remove(stand.path() / "input");
  await(manager->startHost());
  ASSERT_TRUE(QTest::qWaitFor([&] { return fs::exists(stand.path() / "input"); }, 30'000));
  EXPECT_EQ(readFile(stand.path() / "input"), "password=" + store->hostPassword().toStdString() + "\n");
  await(manager->stopHost());
}

TEST_F(HostManagerTest, AStopDuringAStartWins) {
  auto manager = managerIn(agentFolderWith(stubbornAgent()));
  auto started = manager->startHost();
  EXPECT_TRUE(manager->isStarting());
  await(manager->stopHost());
  await(started);
  EXPECT_FALSE(manager->isRunning());
  EXPECT_FALSE(manager->isStarting());
  EXPECT_EQ(manager->statusText(), "已暂停共享");
  EXPECT_TRUE(QTest::qWaitFor([&] { return childrenNamed("quorvane-host-mac").empty(); }, 30'000));
  // An agent that was quick enough to run notes the empty input it had: the secrets never went.
  EXPECT_EQ(readFile(stand.path() / "input"), "");
}

TEST_F(HostManagerTest, ARestartRunsANewAgentAndALateExitOfTheOldOneChangesNothing) {
  auto manager = managerIn(agentFolderWithScript("cat > /dev/null\nexec sleep 600\n"));
  await(manager->startHost());
  const qint64 first = manager->agentPid().value();
  await(manager->restartHost());
  ASSERT_TRUE(manager->isRunning());
  const qint64 second = manager->agentPid().value();
  EXPECT_NE(first, second);
  // Reaped, so its exit has reached the manager.
  EXPECT_TRUE(QTest::qWaitFor([&] { return !fs::exists("/proc/" + std::to_string(first)); }, 30'000));
  EXPECT_TRUE(manager->isRunning());
  EXPECT_TRUE(manager->statusText().startsWith("运行中 · UDP "));
  await(manager->stopHost());
  EXPECT_TRUE(QTest::qWaitFor([&] { return isGone(second); }, 30'000));
}

TEST_F(HostManagerTest, TheAgentIsLookedForBesideTheAppOnly) {
  const fs::path elsewhere = agentFolderWith(stubbornAgent());
  const TempFolder empty;
  const fs::path before = fs::current_path();
  fs::current_path(elsewhere);
  auto manager = managerIn(empty.path());
  await(manager->startHost());
  fs::current_path(before);
  EXPECT_FALSE(manager->isRunning());
  EXPECT_EQ(manager->statusText(), "未找到 quorvane-host-mac（仅主控可用）");
  EXPECT_EQ(
      manager->readLogsSince(0).second,
      QStringList({"[Host] Executable not found at " + qt((empty.path() / "quorvane-host-mac").string())}));
  EXPECT_TRUE(childrenNamed("quorvane-host-mac").empty());
}

TEST_F(HostManagerTest, AnAgentThatCannotStartIsReported) {
  writeFile(stand.path() / "quorvane-host-mac", "not a program");
  auto manager = managerIn(stand.path());
  await(manager->startHost());
  EXPECT_FALSE(manager->isRunning());
  EXPECT_FALSE(manager->isStarting());
  EXPECT_TRUE(manager->statusText().startsWith("启动失败: ")) << manager->statusText().toStdString();
  EXPECT_TRUE(manager->readLogsSince(0).second.last().startsWith("[Host] Start error: "));
}

TEST_F(HostManagerTest, OutputLinesBecomeFieldsCardsAndEvents) {
  auto manager = managerIn(agentFolderWithScript(R"(cat > /dev/null
printf '[Network] Listening UDP port: 23801\r\n\r\n   \n'
printf 'Graceful Disconnect received\r'
echo '[HUD_EVENT] {"type":"file_recv_progress","id":"7","name":"a.txt","received":600,"total":1000}'
echo '[HUD_EVENT] {"type":"file_recv_done","id":"8","name":"b.txt","path":"/tmp/b.txt","received":5}'
echo '[HUD_EVENT] {"type":"file_recv_error","id":"9","received":1.9}'
echo '[HUD_EVENT] not json'
printf 'last words without a line end'
exit 3
)"));
  QStringList events;
  manager->onHostEvent = [&](const QString& reason) { events.append(reason); };
  await(manager->startHost());
  ASSERT_TRUE(QTest::qWaitFor([&] { return !manager->isRunning(); }, 30'000));
  EXPECT_EQ(manager->statusText(), "已停止 (exit 3)");
  EXPECT_EQ(manager->activeUdpPort(), 23801);
  EXPECT_EQ(events, QStringList({"host_disconnect"}));
  const QStringList lines = manager->readLogsSince(1).second;
  ASSERT_EQ(lines.size(), 8);
  EXPECT_EQ(lines[0], "[Network] Listening UDP port: 23801");
  EXPECT_EQ(lines[6], "last words without a line end");
  EXPECT_EQ(lines[7], "[Host] Process exited with code 3");

  const auto shown = engine.callsOf("hudShowOrUpdateCard");
  ASSERT_EQ(shown.size(), 3);
  const QVariantMap progress = shown[0].arguments.toMap();
  EXPECT_EQ(progress["id"], "transfer_host_7");
  EXPECT_EQ(progress["title"], "正在接收 a.txt");
  EXPECT_EQ(progress["subtitle"], "60% · 600 B / 1000 B");
  EXPECT_DOUBLE_EQ(progress["progress"].toDouble(), 0.6);
  const QVariantMap done = shown[1].arguments.toMap();
  EXPECT_EQ(done["title"], "已接收文件：b.txt");
  EXPECT_EQ(done["subtitle"], "/tmp/b.txt");
  EXPECT_EQ(done["autoDismissMs"], 6000);
  const QVariantMap failed = shown[2].arguments.toMap();
  EXPECT_EQ(failed["id"], "transfer_host_9");
  EXPECT_EQ(failed["category"], "approval");
  EXPECT_EQ(failed["title"], "接收文件失败：文件");
  EXPECT_EQ(failed["subtitle"], "写入磁盘失败");
}

}  // namespace
}  // namespace quorvane::test
