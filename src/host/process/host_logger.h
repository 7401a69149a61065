#pragma once

#include <filesystem>
#include <iosfwd>
#include <mutex>

#include "base/log.h"
#include "host/process/line_limiter.h"

namespace quorvane::host {

/// Writes each line to the console, where the app reads it, and to the agent's log file. A failure
/// of either is ignored. A line repeated many times a second is written a few times, with a count of
/// the rest. Any thread.
class HostLogger {
 public:
  using Clock = std::function<Instant()>;

  /// Deletes the file when it has grown beyond 2 MiB.
  HostLogger(std::filesystem::path file, std::ostream& console, Clock clock = monotonicNow);

  void log(std::string_view tag, std::string_view message);
  /// Valid while the logger lives.
  [[nodiscard]] LogSink sink() { return std::bind_front(&HostLogger::log, this); }

 private:
  const std::filesystem::path file_;
  std::ostream& console_;
  const Clock clock_;
  std::mutex mutex_;
  LineLimiter limiter_;
};

}  // namespace quorvane::host
