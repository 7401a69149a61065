#pragma once

#include <string>
#include <vector>

namespace quorvane::platform {

struct InterfaceAddress {
  std::string interfaceName;
  std::string ip;  ///< Dotted IPv4, or lower-case IPv6 without a zone.
  bool v6 = false;
  bool up = false;
  bool loopback = false;
};

/// Every IPv4 and IPv6 address of this machine, in the system's order. Empty on failure.
[[nodiscard]] std::vector<InterfaceAddress> listInterfaceAddresses();

}  // namespace quorvane::platform
