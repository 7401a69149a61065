#include "wire/candidate.h"

#include <nlohmann/json.hpp>

#include "base/text.h"

namespace quorvane::wire {

void addCandidate(std::vector<CandidateEndpoint>& candidates, CandidateEndpoint candidate) {
  if (std::ranges::find(candidates, candidate) == candidates.end())
    candidates.push_back(std::move(candidate));
}

nlohmann::json candidatesToJson(std::span<const CandidateEndpoint> candidates) {
  auto list = nlohmann::json::array();
  for (const auto& [ip, port, v6, kind] : candidates) {
    list.push_back({{"ip", ip}, {"port", port}, {"v6", v6}, {"kind", kind}});
  }
  return list;
}

bool isPrivateIpv4(std::string_view ip) {
  if (ip.starts_with("10.") || ip.starts_with("192.168.")) return true;
  if (!ip.starts_with("172.")) return false;
  const auto pieces = split(ip, '.');
  const int second = pieces.size() > 1 ? parseInteger<int>(pieces[1]).value_or(0) : 0;
  return second >= 16 && second <= 31;
}

bool isRandomSymmetricNat(std::string_view natType, int portStep) {
  const std::string type = asciiLowercase(natType);
  return type == "symmetric_random" || type == "symmetric-random" || (type == "symmetric" && portStep == 0);
}

}  // namespace quorvane::wire
