#pragma once

#include <sys/types.h>

#include <ctime>

// What a running program costs, as the system counts it.

namespace quorvane::bench {

/// The processor time that a process has used so far, in seconds; zero when it cannot be read.
inline double cpuSeconds(pid_t process) {
  clockid_t clock{};
  timespec used{};
  if (clock_getcpuclockid(process, &clock) != 0 || clock_gettime(clock, &used) != 0) return 0;
  return static_cast<double>(used.tv_sec) + static_cast<double>(used.tv_nsec) / 1e9;
}

}  // namespace quorvane::bench
