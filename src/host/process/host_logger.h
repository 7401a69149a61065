#pragma once

#include <filesystem>
#include <iosfwd>
#include <mutex>

#include "base/log.h"

namespace quorvane::host {

/// Writes each line to the console, where the app reads it, and to the agent's log file. A failure
/// of either is ignored. Any thread.
class HostLogger {
 public:
  /// Deletes the file when it has grown beyond 2 MiB.
  HostLogger(std::filesystem::path file, std::ostream& console);

  void log(std::string_view tag, std::string_view message);
  /// Valid while the logger lives.
  [[nodiscard]] LogSink sink() { return std::bind_front(&HostLogger::log, this); }

 private:
  const std::filesystem::path file_;
  std::ostream& console_;
  std::mutex mutex_;
};

}  // namespace quorvane::host
