#include "host/process/exit_watch.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <string>

namespace quorvane::host {
namespace {

using namespace std::chrono_literals;

/// Waits in a child process for the watch's request, printing what it logged, and exits 0 only if the
/// request came within the limit. The watch owns the process's signals, so each case gets its own.
[[noreturn]] void awaitExitRequest(pid_t parentPid, bool sendTerm) {
  bool requested = false;
  {
    const ExitWatch watch(parentPid, [](std::string_view tag, std::string_view message) {
      std::fprintf(stderr, "[%.*s] %.*s\n", static_cast<int>(tag.size()), tag.data(),
                   static_cast<int>(message.size()), message.data());
    });
    if (sendTerm) kill(getpid(), SIGTERM);
    for (auto waited = 0ms; !requested && waited < 3s; waited += 10ms) {
      requested = watch.exitRequested().stop_requested();
      std::this_thread::sleep_for(10ms);
    }
  }
  _exit(requested ? 0 : 1);
}

/// A process that ends by itself soon, standing in for the app that started the agent.
pid_t shortLivedProcess() {
  const pid_t pid = fork();
  if (pid == 0) {
    std::this_thread::sleep_for(300ms);
    _exit(0);
  }
  return pid;
}

TEST(ExitWatchDeathTest, TurnsSigtermIntoAnOrderlyStop) {
  GTEST_FLAG_SET(death_test_style, "fast");
  EXPECT_EXIT(awaitExitRequest(0, true), testing::ExitedWithCode(0),
              R"(\[Host\] SIGTERM received -> shutting down cleanly)");
}

TEST(ExitWatchDeathTest, StopsWhenTheParentEnds) {
  GTEST_FLAG_SET(death_test_style, "fast");
  const pid_t parent = shortLivedProcess();
  ASSERT_GT(parent, 0);
  EXPECT_EXIT(awaitExitRequest(parent, false), testing::ExitedWithCode(0),
              "\\[Watchdog\\] Parent PID " + std::to_string(parent) + " exited -> shutting down cleanly");
  waitpid(parent, nullptr, 0);
}

TEST(ExitWatchDeathTest, KeepsRunningWhileTheParentLives) {
  GTEST_FLAG_SET(death_test_style, "fast");
  EXPECT_EXIT(awaitExitRequest(getpid(), false), testing::ExitedWithCode(1), "");
}

}  // namespace
}  // namespace quorvane::host
