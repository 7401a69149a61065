#include "app/services/host_agent_process.h"

#include <gtest/gtest.h>

#include <QTest>
#include <filesystem>

#include "support/temp_folder.h"

namespace quorvane::test {
namespace {

bool isGone(qint64 pid) {
  const std::string stat = readFile(std::filesystem::path("/proc") / std::to_string(pid) / "stat");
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

}  // namespace
}  // namespace quorvane::test
