#pragma once

#include <functional>
#include <memory>

namespace quorvane::platform {

/// Reports for as long as it lives. Its destructor waits for a report in progress, so the callback
/// must not destroy it.
class WakeMonitor {
 public:
  virtual ~WakeMonitor() = default;
};

/// Calls `onWake`, on a thread of the monitor's own, each time the machine has woken from sleep.
/// Null where there is no system bus to tell us.
[[nodiscard]] std::unique_ptr<WakeMonitor> watchForWake(std::function<void()> onWake);

}  // namespace quorvane::platform
