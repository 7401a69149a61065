#pragma once

#include <net/if.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>

#include <cstdio>
#include <cstring>

#include "base/handle.h"

namespace quorvane::bench {

/// Moves the calling thread, and the programs that it starts from then on, into a network of their
/// own that has only loopback: the session then runs on loopback, as it is measured, whatever
/// addresses the machine's interfaces have. False, with nothing changed, where that is not allowed.
/// Call it first, before any thread starts.
[[nodiscard]] inline bool useOnlyLoopback() {
  if (unshare(CLONE_NEWNET) != 0) return false;
  const UniqueFd control(socket(AF_INET, SOCK_DGRAM, 0));
  ifreq request{};
  std::strncpy(request.ifr_name, "lo", IFNAMSIZ - 1);
  if (!control || ioctl(control.get(), SIOCGIFFLAGS, &request) != 0) return false;
  request.ifr_flags = static_cast<short>(request.ifr_flags | IFF_UP);
  return ioctl(control.get(), SIOCSIFFLAGS, &request) == 0;
}

/// As `useOnlyLoopback`, and says so when the machine's own network stays in use.
inline void useOnlyLoopbackOrSay() {
  if (useOnlyLoopback()) return;
  std::fputs(
      "No network of its own is allowed here: the session goes by the machine's addresses, and one that is "
      "not private is paced as a path across the internet.\n",
      stderr);
}

}  // namespace quorvane::bench
