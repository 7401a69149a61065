#include "transport/connect/nat.h"

#include "base/text.h"

namespace quorvane::transport {
namespace {

constexpr int kLargestPortStep = 32;
constexpr int kWindowPorts = 8;
constexpr int kWindows = 6;

bool isPredictable(int portStep) {
  return portStep != 0 && portStep >= -kLargestPortStep && portStep <= kLargestPortStep;
}

}  // namespace

NatProfile NatProfile::classify(std::span<const wire::CandidateEndpoint> mappings) {
  if (mappings.empty()) return {};
  if (mappings.size() == 1) return {.type = "cone"};
  const int step = mappings[1].port - mappings[0].port;
  if (step == 0 && mappings[0].ip == mappings[1].ip) return {.type = "cone"};
  return {.type = "symmetric", .portStep = isPredictable(step) ? step : 0};
}

bool NatProfile::isSymmetric() const {
  return asciiLowercase(type).find("symmetric") != std::string::npos;
}

std::vector<int> buildSymmetricPortOffsets(int round, int portStep) {
  std::vector<int> offsets;
  const auto addBothWays = [&](int offset) { offsets.insert(offsets.end(), {offset, -offset}); };
  if (isPredictable(portStep)) {
    for (int k = 1; k <= kWindowPorts; ++k) addBothWays(k * portStep);
  }
  for (int i = 1; i <= kWindowPorts; ++i) addBothWays(round % kWindows * kWindowPorts + i);
  return offsets;
}

}  // namespace quorvane::transport
