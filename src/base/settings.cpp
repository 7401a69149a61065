/*
 * Reads the service's addresses from the environment, with built-in fallbacks, and derives the
 * WebSocket address and the host from the service URL. Both are parsed anew at each call, so they
 * follow a change of `serviceUrl`.
 */
#include "base/settings.h"

#include <cstdlib>

#include "base/text.h"
#include "base/url.h"

namespace quorvane {

std::string environmentOr(const char* name, std::string_view fallback) {
  const char* value = std::getenv(name);
  return std::string(value != nullptr && *value != '\0' ? value : fallback);
}

Settings Settings::fromEnvironment() {
  Settings settings{.serviceUrl = environmentOr("QUORVANE_SERVICE_URL", kDefaultServiceUrl),
                    .caFile = environmentOr("QUORVANE_CA_FILE", kDefaultCaFile)};
  while (settings.serviceUrl.ends_with('/')) settings.serviceUrl.pop_back();

  // The pieces from `split` are views into this string, so it has to outlive the loop.
  const std::string stunServers = environmentOr("QUORVANE_STUN_SERVERS", kDefaultStunServers);
  for (const std::string_view server : split(stunServers, ',')) {
    // `split` drops empty pieces but not blank ones: "a, ,b" gives "a" and "b" only through this
    // check.
    if (!trimmed(server).empty()) settings.stunServers.emplace_back(trimmed(server));
  }
  return settings;
}

std::string Settings::signalingUrl() const {
  const auto url = Url::parse(serviceUrl);
  return url ? concat(url->isSecure() ? "wss://" : "ws://", url->authority(), "/ws") : "";
}

std::string Settings::serviceHost() const {
  const auto url = Url::parse(serviceUrl);
  return url ? url->host : "";
}

}  // namespace quorvane
