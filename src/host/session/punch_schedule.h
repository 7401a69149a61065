#pragma once

#include <vector>

#include "base/time.h"
#include "platform/socket_address.h"

namespace quorvane::host {

/// When to probe the viewers of recent offers. The relay joins in late, which gives a direct path a
/// head start. One thread.
class PunchSchedule {
 public:
  struct Round {
    uint32_t token;
    std::vector<platform::SocketAddress> peers;
    bool includesRelay;
  };

  void add(uint32_t token, std::vector<platform::SocketAddress> peers, Instant now);
  [[nodiscard]] std::vector<Round> takeDueRounds(Instant now);
  /// `Instant::max()` when no round is left.
  [[nodiscard]] Instant nextDue() const;

 private:
  struct Series {
    uint32_t token;
    std::vector<platform::SocketAddress> peers;
    Instant due;
    int round = 0;
  };

  std::vector<Series> series_;
};

}  // namespace quorvane::host
