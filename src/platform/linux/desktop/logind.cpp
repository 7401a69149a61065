#include <systemd/sd-bus.h>

#include <system_error>
#include <thread>

#include "base/serial_queue.h"
#include "platform/linux/desktop/bus_loop.h"
#include "platform/screen_lock.h"
#include "platform/wake_monitor.h"

namespace quorvane::platform {
namespace {

constexpr const char* kLogind = "org.freedesktop.login1";
constexpr Micros kCallTimeout = 1s;

using Bus = Handle<sd_bus, sd_bus_close_unref>;

Bus openSystemBus() {
  sd_bus* bus = nullptr;
  if (sd_bus_open_system(&bus) < 0) return nullptr;
  sd_bus_set_method_call_timeout(bus, kCallTimeout.count());
  return Bus(bus);
}

class LogindWakeMonitor final : public WakeMonitor {
 public:
  LogindWakeMonitor(Bus bus, std::function<void()> onWake)
      : bus_(std::move(bus)), onWake_(std::move(onWake)) {}

  [[nodiscard]] bool start() {
    if (sd_bus_match_signal(bus_.get(), nullptr, kLogind, "/org/freedesktop/login1",
                            "org.freedesktop.login1.Manager", "PrepareForSleep", onPrepareForSleep,
                            this) < 0) {
      return false;
    }
    thread_ = std::jthread([this](const std::stop_token& stop) { listen(stop); });
    return true;
  }

 private:
  /// The signal comes with true before the machine sleeps, and with false after.
  static int onPrepareForSleep(sd_bus_message* signal, void* self, sd_bus_error*) {
    int goingToSleep = 0;
    if (sd_bus_message_read(signal, "b", &goingToSleep) > 0 && !goingToSleep) {
      static_cast<LogindWakeMonitor*>(self)->onWake_();
    }
    return 0;
  }

  void listen(const std::stop_token& stop) {
    nameThisThread("wake");
    runBusLoop(bus_.get(), doorbell_, stop);
  }

  Bus bus_;
  std::function<void()> onWake_;
  Doorbell doorbell_;
  std::jthread thread_;
};

}  // namespace

std::optional<std::string> lockScreen() {
  const Bus bus = openSystemBus();
  if (!bus) return "there is no system bus";
  // "auto" is our own session or, for a process outside any, the user's graphical one.
  const int result = sd_bus_call_method(bus.get(), kLogind, "/org/freedesktop/login1/session/auto",
                                        "org.freedesktop.login1.Session", "Lock", nullptr, nullptr, "");
  if (result < 0) return "logind: " + std::generic_category().message(-result);
  return std::nullopt;
}

std::unique_ptr<WakeMonitor> watchForWake(std::function<void()> onWake) {
  Bus bus = openSystemBus();
  if (!bus) return nullptr;
  auto monitor = std::make_unique<LogindWakeMonitor>(std::move(bus), std::move(onWake));
  if (!monitor->start()) return nullptr;
  return monitor;
}

}  // namespace quorvane::platform
