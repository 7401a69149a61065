#pragma once

#include <systemd/sd-bus.h>

#include <stop_token>

#include "platform/linux/desktop/doorbell.h"

namespace quorvane::platform {

/// Handles what arrives on `bus` until `stop` is asked for or the bus fails. Runs on the one thread
/// that owns the bus; `doorbell` wakes it when the stop comes during a wait.
inline void runBusLoop(sd_bus* bus, const Doorbell& doorbell, const std::stop_token& stop) {
  const std::stop_callback interrupt(stop, [&doorbell] { doorbell.ring(); });
  while (!stop.stop_requested()) {
    const int handled = sd_bus_process(bus, nullptr);
    if (handled < 0) return;
    if (handled == 0) doorbell.wait(sd_bus_get_fd(bus), static_cast<short>(sd_bus_get_events(bus)));
  }
}

}  // namespace quorvane::platform
