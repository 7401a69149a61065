#pragma once

#include <sys/types.h>

#include <stop_token>
#include <thread>

#include "base/log.h"

namespace quorvane::host {

[[nodiscard]] bool processExists(pid_t pid);

/// Turns SIGINT, SIGTERM and the end of the parent process into one request to stop, so that the
/// agent lets go of the desktop before it exits. One for each process.
class ExitWatch {
 public:
  /// The parent is watched when `parentPid` is positive.
  ExitWatch(pid_t parentPid, LogSink log);

  /// Its callbacks run on the watch's own thread.
  [[nodiscard]] std::stop_token exitRequested() const { return exit_.get_token(); }

 private:
  std::stop_source exit_;
  std::jthread thread_;
};

}  // namespace quorvane::host
