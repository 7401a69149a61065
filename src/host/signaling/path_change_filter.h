#pragma once

#include "base/log.h"
#include "base/serial_queue.h"
#include "platform/path_monitor.h"

namespace quorvane::host {

/// "satisfied[v4=1,v6=0,if=eth0:ethernet]". Paths with the same description count as the same.
[[nodiscard]] std::string describeNetworkPath(const platform::NetworkPath& path);

/// Turns a burst of path updates into one reaction, once the network has settled and is usable.
/// Any thread may report; the reaction runs on a thread of the filter's own.
class PathChangeFilter {
 public:
  static constexpr Micros kSettleTime = 300ms;

  PathChangeFilter(std::function<void()> onChanged, LogSink log, Micros settleTime = kSettleTime);

  void report(const platform::NetworkPath& path);

 private:
  void note(const std::string& signature, bool satisfied);
  void react(const std::string& change, bool satisfied) const;

  const std::function<void()> onChanged_;
  const LogSink log_;
  const Micros settleTime_;
  std::string lastSignature_;
  uint64_t changeCount_ = 0;
  SerialQueue queue_{"com.quorvane.nwpath"};
};

}  // namespace quorvane::host
