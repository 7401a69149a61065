#include <gtest/gtest.h>
#include <systemd/sd-bus.h>

#include <atomic>
#include <future>

#include "base/handle.h"
#include "platform/screen_lock.h"
#include "platform/wake_monitor.h"
#include "support/child_process.h"

namespace quorvane::platform {
namespace {

/// A bus of the test's own stands in for the system's, and the test plays the login manager on it.
class Logind : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(daemon_.waitForOutput("guid="));
    setenv("DBUS_SYSTEM_BUS_ADDRESS", address_.c_str(), 1);
    sd_bus* bus = nullptr;
    ASSERT_GE(sd_bus_open_system(&bus), 0);
    bus_.reset(bus);
    ASSERT_GE(sd_bus_request_name(bus, "org.freedesktop.login1", 0), 0);
  }

  void announceSleep(bool starting) {
    sd_bus_emit_signal(bus_.get(), "/org/freedesktop/login1", "org.freedesktop.login1.Manager",
                       "PrepareForSleep", "b", static_cast<int>(starting));
    sd_bus_flush(bus_.get());
  }

  test::TempFolder folder_;
  std::string address_ = "unix:path=" + (folder_.path() / "bus").string();
  test::ChildProcess daemon_{
      {.arguments = {"dbus-daemon", "--session", "--nofork", "--print-address", "--address=" + address_}}};
  Handle<sd_bus, sd_bus_close_unref> bus_;
};

TEST_F(Logind, IsAskedToLockTheSession) {
  bool locked = false;
  const auto onCall = [](sd_bus_message* call, void* flag, sd_bus_error*) {
    *static_cast<bool*>(flag) =
        sd_bus_message_is_method_call(call, "org.freedesktop.login1.Session", "Lock") > 0;
    return sd_bus_reply_method_return(call, "");
  };
  sd_bus_add_object(bus_.get(), nullptr, "/org/freedesktop/login1/session/auto", onCall, &locked);

  auto request = std::async(std::launch::async, lockScreen);
  EXPECT_TRUE(test::eventually([&] { return sd_bus_process(bus_.get(), nullptr) >= 0 && locked; }));
  request.wait();

  bus_.reset();
  EXPECT_NE(lockScreen(), std::nullopt);
}

TEST_F(Logind, ReportsWakingButNotFallingAsleep) {
  std::atomic<int> wakes = 0;
  std::unique_ptr<WakeMonitor> monitor;
  ASSERT_TRUE(test::eventually([&] { return (monitor = watchForWake([&] { ++wakes; })) != nullptr; }));
  announceSleep(true);
  announceSleep(false);
  EXPECT_TRUE(test::eventually([&] { return wakes > 0; }));
  monitor.reset();
  EXPECT_EQ(wakes, 1);
}

}  // namespace
}  // namespace quorvane::platform
