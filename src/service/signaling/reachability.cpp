#include "service/signaling/reachability.h"

namespace quorvane::service {
namespace {

/// The other peer sends probes to every one of them.
constexpr size_t kMaxCandidates = 64;

}  // namespace

Reachability Reachability::from(const Json& message) {
  Reachability result{.natType = textField(message, "nat_type"),
                      .portStep = integerField(message, "port_step"),
                      .candidates = Json::array()};
  if (result.natType.empty()) result.natType = "unknown";

  for (const Json& candidate : message.value("candidates", Json::array())) {
    const std::string ip = textField(candidate, "ip");
    const std::string kind = textField(candidate, "kind");
    const int64_t port = integerField(candidate, "port");
    if (ip.empty() || port < 1 || port > UINT16_MAX) continue;
    result.candidates.push_back({{"ip", ip},
                                 {"port", port},
                                 {"v6", ip.find(':') != std::string::npos},
                                 {"kind", kind.empty() ? "lan" : kind}});
    if (result.candidates.size() == kMaxCandidates) break;
  }
  return result;
}

Json Reachability::toJson() const {
  return {{"nat_type", natType}, {"port_step", portStep}, {"candidates", candidates}};
}

std::string Reachability::lanIp() const {
  for (const Json& candidate : candidates) {
    if (textField(candidate, "kind") == "lan") return textField(candidate, "ip");
  }
  return {};
}

}  // namespace quorvane::service
