#include "host/signaling/remote_policy.h"

#include "base/text.h"
#include "host/signaling/json_fields.h"

namespace quorvane::host {

std::optional<MacRemotePolicy> parseRemotePolicy(std::string_view document) {
  const auto root = nlohmann::json::parse(document, nullptr, /*allow_exceptions=*/false);
  if (!root.is_object()) return std::nullopt;
  const nlohmann::json& p2p = field(field(root, "remote_policy"), "p2p");
  const nlohmann::json& transport = field(field(root, "remote_policy"), "transport");

  constexpr MacRemotePolicy kDefault;
  return MacRemotePolicy{
      .version = clampedOr(field(root, "version"), kDefault.version, 1),
      .lanHeadstartRounds = clampedOr(field(p2p, "lan_headstart_rounds"), kDefault.lanHeadstartRounds, 0, 5),
      .proxyFallbackEnabled = booleanOr(field(p2p, "proxy_fallback_enabled"), kDefault.proxyFallbackEnabled),
      .cwndMinKb = clampedOr(field(transport, "cwnd_min_kb"), kDefault.cwndMinKb, 32, 256),
      .cwndBdpMultiplier =
          clampedOr(field(transport, "cwnd_bdp_multiplier"), kDefault.cwndBdpMultiplier, 1.0, 3.0),
      .coldStartGuardMs =
          clampedOr(field(transport, "cold_start_guard_ms"), kDefault.coldStartGuardMs, 0, 5000),
      .fecBreakerLossPct =
          clampedOr(field(transport, "fec_breaker_loss_pct"), kDefault.fecBreakerLossPct, 15.0, 60.0)};
}

std::string describeRemotePolicy(const MacRemotePolicy& policy, std::string_view source) {
  // JSON writes the shortest exact form, and always a digit after the point.
  const auto decimal = [](double number) { return nlohmann::json(number).dump(); };
  return concat("Loaded policy v", policy.version, " (", source, ", lan_hs=", policy.lanHeadstartRounds,
                ", cwnd=", policy.cwndMinKb, "KB*", decimal(policy.cwndBdpMultiplier),
                ", cold_guard=", policy.coldStartGuardMs, "ms, fec_brk=", decimal(policy.fecBreakerLossPct),
                "%)");
}

}  // namespace quorvane::host
