#pragma once

#include <string>
#include <vector>

#include "base/build_defaults.h"

namespace quorvane {

/// The addresses that an installation talks to: a CMake default, overridden by the environment
/// variable of the same name.
struct Settings {
  std::string serviceUrl;                ///< QUORVANE_SERVICE_URL, without a closing slash.
  std::vector<std::string> stunServers;  ///< QUORVANE_STUN_SERVERS: host names of public servers.
  std::string caFile;                    ///< QUORVANE_CA_FILE: one more trusted certificate, or empty.

  [[nodiscard]] static Settings fromEnvironment();

  /// The service's WebSocket, secure when the service is. Empty when `serviceUrl` is no address.
  [[nodiscard]] std::string signalingUrl() const;
  /// The service's host, which also answers STUN. Empty when `serviceUrl` is no address.
  [[nodiscard]] std::string serviceHost() const;
};

/// The value of an environment variable, or `fallback` when it is unset or empty.
[[nodiscard]] std::string environmentOr(const char* name, std::string_view fallback);

}  // namespace quorvane
