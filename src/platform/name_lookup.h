#pragma once

#include <memory>
#include <stop_token>

#include "base/time.h"
#include "platform/socket_address.h"

namespace quorvane::platform {

/// Resolves a host name in the background. The system's resolver cannot be interrupted, so this is
/// how a caller keeps its deadline when the name server is out of reach. Any thread.
class NameLookup {
 public:
  NameLookup(std::string host, uint16_t port);

  /// The host's addresses. None when it has none, or when the deadline or `stop` comes first.
  [[nodiscard]] std::vector<SocketAddress> wait(Instant deadline, const std::stop_token& stop = {}) const;

 private:
  struct Result;
  std::shared_ptr<Result> result_;
};

}  // namespace quorvane::platform
