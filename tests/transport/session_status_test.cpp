#include "transport/session_status.h"

#include <gmock/gmock.h>
#include <nlohmann/json.hpp>

namespace quorvane::transport {
namespace {

using nlohmann::json;

TEST(SessionStatus, BeforeAnySessionTheMapShowsNoPathAndTheDefaultPicture) {
  EXPECT_EQ(SessionStatus{}.toMap(2), json::parse(R"({
    "connected": false, "statusText": "未连接", "endpoint": "", "fps": 0, "rttMs": 0, "bitrateMbps": 0.0,
    "codecName": "Auto", "hdrToneMapped": false, "nativeHdr10": false, "virtualDisplayActive": false,
    "vddInstalled": false, "fecRecovered": 0, "videoWidth": 1920, "videoHeight": 1080, "isRelay": false,
    "isLan": false, "isLanConnection": false, "transportMode": "", "firstFrameMs": 0, "gamepadCount": 2})"));
}

TEST(SessionStatus, ThePathClassFollowsTheScore) {
  const struct {
    int score;
    bool connected;
    bool relay;
    bool lan;
    const char* mode;
  } cases[] = {
      {5, true, true, false, "中继模式"},     {10, true, true, false, "中继模式"},
      {11, true, false, false, "P2P 直连"},   {299, true, false, false, "P2P 直连"},
      {300, true, false, false, "IPv6 直连"}, {399, true, false, false, "IPv6 直连"},
      {400, true, false, true, "LAN 直连"},   {0, true, false, false, "P2P 直连"},
      {5, false, false, false, ""},           {400, false, false, true, ""},
  };
  for (const auto& [score, connected, relay, lan, mode] : cases) {
    const json map = SessionStatus{.connected = connected, .path = {.score = score}}.toMap(0);
    EXPECT_EQ(map["isRelay"], relay) << score << " " << connected;
    EXPECT_EQ(map["isLan"], lan) << score << " " << connected;
    EXPECT_EQ(map["isLanConnection"], lan) << score << " " << connected;
    EXPECT_EQ(map["transportMode"], mode) << score << " " << connected;
  }
}

TEST(SessionStatus, ADisconnectKeepsWhatTheHostLastSaidOfItsPicture) {
  const SessionStatus session{
      .statusText = "已直连 2001:db8::1",
      .connected = true,
      .path = {platform::SocketAddress::parse("2001:db8::1", 23800).value(), "2001:db8::1", 300},
      .rtt = Millis(42),
      .firstFrame = Millis(180),
      .format = {.width = 2560, .height = 1440, .codec = 2, .nativeHdr10 = true},
      .figures = {.fps = 60, .mbps = 12.5, .fecRecovered = 3}};
  EXPECT_EQ(session.toMap(0)["endpoint"], "2001:db8::1:23800");

  const json after = session.disconnected().toMap(0);
  EXPECT_EQ(after, json::parse(R"({
    "connected": false, "statusText": "已断开", "endpoint": "", "fps": 0, "rttMs": 42, "bitrateMbps": 0.0,
    "codecName": "H.265", "hdrToneMapped": false, "nativeHdr10": true, "virtualDisplayActive": false,
    "vddInstalled": false, "fecRecovered": 0, "videoWidth": 2560, "videoHeight": 1440, "isRelay": false,
    "isLan": false, "isLanConnection": false, "transportMode": "", "firstFrameMs": 0, "gamepadCount": 0})"));
}

}  // namespace
}  // namespace quorvane::transport
