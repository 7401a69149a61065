#include "app/models/stream_stats.h"

#include <gtest/gtest.h>

namespace quorvane::app {
namespace {

TEST(StreamStats, AnEmptyMapGivesTheDefaults) {
  const auto stats = StreamStats::fromMap({});
  ASSERT_TRUE(stats);
  EXPECT_FALSE(stats->connected);
  EXPECT_EQ(stats->statusText, "");
  EXPECT_EQ(stats->codecName, "-");
  EXPECT_EQ(stats->videoWidth, 1920);
  EXPECT_EQ(stats->videoHeight, 1080);
  EXPECT_EQ(stats->remoteCursorX, 0.5);
  EXPECT_EQ(stats->remoteCursorY, 0.5);
  EXPECT_FALSE(stats->remoteCursorValid || stats->isLan || stats->isRelay || stats->vddInstalled);
  EXPECT_EQ(stats->fps + stats->rttMs + stats->gamepadCount, 0);
}

TEST(StreamStats, ReadsTheTransportsMap) {
  const QVariantMap map = {
      {"connected", 1},          {"statusText", "已连接"},     {"fps", 59.9},
      {"rttMs", -3.7},           {"bitrateMbps", 8},           {"codecName", "H.265"},
      {"isLan", false},          {"isLanConnection", true},    {"virtualDisplayActive", true},
      {"remoteCursorX", 1.7},    {"remoteCursorY", -2},        {"gamepadCount", 2},
      {"endpoint", "1.2.3.4:5"}, {"transportMode", "P2P 直连"}};
  const auto stats = StreamStats::fromMap(map);
  ASSERT_TRUE(stats);
  EXPECT_FALSE(stats->connected) << "only the Boolean true counts";
  EXPECT_EQ(stats->statusText, "已连接");
  EXPECT_EQ(stats->fps, 59);
  EXPECT_EQ(stats->rttMs, -3) << "truncated toward zero";
  EXPECT_EQ(stats->bitrateMbps, 8.0);
  EXPECT_TRUE(stats->isLan);
  EXPECT_TRUE(stats->vddInstalled);
  EXPECT_EQ(stats->remoteCursorX, 1.0);
  EXPECT_EQ(stats->remoteCursorY, 0.0);
  EXPECT_EQ(stats->gamepadCount, 2);
  EXPECT_EQ(stats->transportMode, "P2P 直连");
}

TEST(StreamStats, ANumberKeyWithoutANumberSpoilsTheMap) {
  for (const char* key : {"fps", "rttMs", "bitrateMbps", "videoWidth", "videoHeight", "remoteCursorX",
                          "remoteCursorY", "gamepadCount"}) {
    EXPECT_FALSE(StreamStats::fromMap({{key, "12"}})) << key;
    EXPECT_FALSE(StreamStats::fromMap({{key, true}})) << key;
  }
  EXPECT_TRUE(StreamStats::fromMap({{"codecName", 5}}));
}

}  // namespace
}  // namespace quorvane::app
