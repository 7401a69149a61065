#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "support/child_process.h"
#include "support/eventually.h"
#include "support/temp_folder.h"

namespace quorvane::test {

/// A session bus of the test's own, named by DBUS_SESSION_BUS_ADDRESS while it lives.
class SessionBus {
 public:
  SessionBus()
      : socket_(folder_.path() / "bus"),
        daemon_({.arguments = {"dbus-daemon", "--session", "--nofork", "--nopidfile",
                               "--address=unix:path=" + socket_.string()}}) {
    EXPECT_TRUE(eventually([&] { return std::filesystem::exists(socket_); }));
    setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + socket_.string()).c_str(), 1);
  }
  SessionBus(const SessionBus&) = delete;
  SessionBus& operator=(const SessionBus&) = delete;
  ~SessionBus() { unsetenv("DBUS_SESSION_BUS_ADDRESS"); }

 private:
  TempFolder folder_;
  std::filesystem::path socket_;
  ChildProcess daemon_;
};

}  // namespace quorvane::test
