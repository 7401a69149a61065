#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quorvane::host {

/// Transport settings that the account service publishes. The congestion window follows two of them.
struct MacRemotePolicy {
  int version = 1;
  int lanHeadstartRounds = 2;
  bool proxyFallbackEnabled = true;
  int cwndMinKb = 64;
  double cwndBdpMultiplier = 1.8;
  int coldStartGuardMs = 2000;
  double fecBreakerLossPct = 36.0;

  friend bool operator==(const MacRemotePolicy&, const MacRemotePolicy&) = default;
};

/// Every value is brought into its safe range. Nothing unless the document is a JSON object.
[[nodiscard]] std::optional<MacRemotePolicy> parseRemotePolicy(std::string_view document);

/// The log line for a policy that came from `source`.
[[nodiscard]] std::string describeRemotePolicy(const MacRemotePolicy& policy, std::string_view source);

}  // namespace quorvane::host
