#pragma once

#include <netinet/in.h>
#include <sys/socket.h>

#include "platform/socket_address.h"

namespace quorvane::platform {

/// An address as the socket calls take and give it.
struct SystemAddress {
  union {
    sockaddr_in6 v6{};
    sockaddr_in v4;
    sockaddr any;
  };
  socklen_t length = sizeof(sockaddr_in6);
};

/// On a dual-stack socket an IPv4 address stays in its mapped form.
[[nodiscard]] SystemAddress toSystemAddress(const SocketAddress& address, bool dualStack);
/// Nothing for a family other than IPv4 and IPv6.
[[nodiscard]] std::optional<SocketAddress> fromSystemAddress(const sockaddr* address);

}  // namespace quorvane::platform
