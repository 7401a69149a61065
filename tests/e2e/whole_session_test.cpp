#include <iostream>

#include "support/agent/running_agent.h"
#include "support/desktop/recording_window.h"
#include "support/service/running_service.h"
#include "support/video/screening_room.h"
#include "transport/running_client.h"

namespace quorvane::test {
namespace {

using namespace testing;
using transport::HasEntry;

constexpr uint8_t kButtonInput = 2;
constexpr uint8_t kKeyInput = 4;
constexpr uint16_t kRightButton = 2;

constexpr wire::StreamConfigData kStream{
    .width = 640, .height = 360, .fps = 30, .bitrateKbps = 3000_kbps, .codec = wire::VideoCodec::H264};

/// The real service, the real host agent on an X server, and the viewer's transport.
class WholeSession : public Test {
 protected:
  WholeSession() {
    // The agent listens before the service has it on its list.
    EXPECT_TRUE(eventually([&] { return service_.isOnline(account_, RunningAgent::kDeviceId); }));
  }

  void TearDown() override {
    if (HasFailure()) std::cout << agent_.process().output() << PrintToString(viewer_.log.all()) << '\n';
  }

  void connect(const std::string& password = RunningAgent::kPassword) {
    viewer_.connect(
        {.signalingUrl = service_.signalingUrl(), .credentials = {RunningAgent::kDeviceId, password, guest_}},
        kStream);
  }

  [[nodiscard]] bool viewerSees(uint32_t colour) {
    desktop_.paint(colour);
    return room_.waitUntilShown(100, 100, colour);
  }

  void expectInputToLand() {
    RecordingWindow window(desktop_);
    viewer_->sendInput(kButtonInput, /*flags=*/3, kRightButton, 65535, 65535);
    viewer_->sendInput(kKeyInput, /*flags=*/1, 'Q', 0, 0);
    viewer_->sendInput(kKeyInput, /*flags=*/0, 'Q', 0, 0);
    EXPECT_TRUE(window.waitFor("up q"));
    EXPECT_THAT(window.events(), IsSupersetOf({"move 1279,719", "press 3", "down q"}));
  }

  Desktop desktop_;
  RunningService service_;
  const std::string account_ = service_.signUp();
  const std::string guest_ = service_.signUp("13900000000");  ///< The owner would need no password.
  RunningAgent agent_{{.signalingUrl = service_.signalingUrl(), .authToken = account_}};
  ScreeningRoom room_;
  transport::RunningClient viewer_{[this](uint8_t codec, ByteView annexB) {
    room_.entrance()({.codec = codec, .annexB = toBytes(annexB)});
  }};
};

TEST_F(WholeSession, ShowsTheScreenAndLandsInputDirectly) {
  connect();
  ASSERT_TRUE(
      viewer_.stats.becomes(Contains(AllOf(HasEntry("connected", true), HasEntry("isRelay", false)))));
  EXPECT_TRUE(viewerSees(0xC03020));
  EXPECT_TRUE(viewerSees(0x2060D0));
  expectInputToLand();
}

TEST_F(WholeSession, ShowsTheScreenAndLandsInputThroughTheRelay) {
  viewer_.onMain([](auto& client) { client.setForceRelay(true); });
  connect();
  ASSERT_TRUE(viewer_.reports("statusText", "已中继连接"));
  EXPECT_TRUE(viewerSees(0xC03020));
  EXPECT_TRUE(viewerSees(0x2060D0));
  expectInputToLand();
  EXPECT_THAT(viewer_.stats.all().back(), HasEntry("isRelay", true));
}

TEST_F(WholeSession, AWrongPasswordFailsAndTheRightOneThenConnects) {
  connect("wrong");
  ASSERT_TRUE(viewer_.reports("failed", true));
  connect();
  EXPECT_TRUE(viewerSees(0x20A040));
}

}  // namespace
}  // namespace quorvane::test
