#include "transport/connect/startup_config.h"

#include <gtest/gtest.h>

#include "base/text.h"

namespace quorvane::transport {
namespace {

std::string describe(const std::optional<wire::StreamConfigData>& config) {
  if (!config) return "unchanged";
  return concat(config->width, "x", config->height, "@", config->fps, " ", config->bitrateKbps.value);
}

TEST(StartupConfig, IsLighterOnlyWhereThePathCallsForIt) {
  const std::tuple<wire::StreamConfigData, int, Kbps, const char*> cases[] = {
      {{3840, 2160, 60, 30000_kbps}, kLanScore, 0_kbps, "unchanged"},
      {{1920, 1080, 60, 12000_kbps}, kPublicScore, 0_kbps, "1280x720@60 6000"},
      {{1280, 720, 60, 20000_kbps}, kPublicScore, 0_kbps, "unchanged"},
      {{1280, 720, 60, 20001_kbps}, kIpv6Score, 0_kbps, "1280x720@60 6000"},
      {{2880, 1800, 12, 1000_kbps}, kPublicScore, 0_kbps, "1152x720@15 1000"},
      {{1366, 768, 120, 1000_kbps}, kPublicScore, 0_kbps, "1280x718@60 1000"},
      {{1080, 1920, 30, 1000_kbps}, kPublicScore, 0_kbps, "720x1280@30 1000"},
      {{200, 100, 30, 30000_kbps}, kPublicScore, 0_kbps, "320x240@30 6000"},
      {{1280, 720, 30, 5000_kbps}, kRelayScore, 0_kbps, "unchanged"},
      {{1280, 720, 60, 5000_kbps}, kRelayScore, 3000_kbps, "1280x720@45 3000"},
      {{1920, 1080, 60, 12000_kbps}, kRelayScore, 9000_kbps, "1280x720@45 4500"}};
  for (const auto& [requested, score, relayMax, expected] : cases) {
    EXPECT_EQ(describe(fastFirstFrameConfig(requested, score, relayMax)), expected) << describe(requested);
  }
}

TEST(StartupConfig, TheRelayCapFollowsWhatTheServiceAllows) {
  const wire::StreamConfigData requested{2560, 1600, 120, 30000_kbps};
  EXPECT_EQ(describe(computeRelayBalancedCap(requested, 0_kbps)), "1728x1080@45 5500");
  EXPECT_EQ(describe(computeRelayBalancedCap(requested, 3000_kbps)), "1728x1080@45 3000");
  EXPECT_EQ(describe(computeRelayBalancedCap(requested, 9000_kbps)), "1728x1080@60 6000");
}

}  // namespace
}  // namespace quorvane::transport
