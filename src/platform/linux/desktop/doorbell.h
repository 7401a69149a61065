#pragma once

#include <poll.h>
#include <sys/eventfd.h>

#include <array>
#include <optional>

#include "base/handle.h"
#include "base/time.h"

namespace quorvane::platform {

/// Lets any thread interrupt one that waits on a connection.
class Doorbell {
 public:
  void ring() const { eventfd_write(bell_.get(), 1); }

  /// Returns when `connection` is ready for `events`, the bell has rung or `limit` has passed.
  void wait(int connection, short events = POLLIN, std::optional<Millis> limit = {}) const {
    std::array<pollfd, 2> watched{{{connection, events, 0}, {bell_.get(), POLLIN, 0}}};
    poll(watched.data(), watched.size(), limit ? static_cast<int>(limit->count()) : -1);
    eventfd_t rings = 0;
    eventfd_read(bell_.get(), &rings);
  }

 private:
  UniqueFd bell_{eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)};
};

}  // namespace quorvane::platform
