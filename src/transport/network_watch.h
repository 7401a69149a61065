#pragma once

#include "base/log.h"
#include "platform/path_monitor.h"

namespace quorvane::transport {

/// Tells the changes of this machine's network that a session must act on from those that it need
/// not. Used from one thread.
class NetworkWatch {
 public:
  explicit NetworkWatch(LogSink log) : log_(std::move(log)) {}

  /// True when the machine has moved to another working network. The first path is the baseline.
  [[nodiscard]] bool onPath(const platform::NetworkPath& path);

 private:
  LogSink log_;
  std::string signature_;
};

}  // namespace quorvane::transport
