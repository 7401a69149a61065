#include "agent_fixture.h"
#include "base/text.h"
#include "platform/input_device.h"

namespace quorvane::test {
namespace {

using AgentAdmission = AgentFixture;

TEST_F(AgentAdmission, RegistersAgainAfterTheServiceRestarts) {
  ASSERT_TRUE(stream());
  service_.crashAndRestart();
  EXPECT_TRUE(viewer_.roundTrip()) << "a direct session does not need the service";

  ScriptedViewer next;
  EXPECT_TRUE(connect(next));
}

TEST_F(AgentAdmission, SpendsATokenWithItsSessionAndKeepsSecretsOutOfTheLog) {
  ASSERT_TRUE(stream());
  viewer_.command(wire::ControlCommandCode::GracefulDisconnect);
  ASSERT_TRUE(viewer_.until([&] { return viewer_.sawSessionReset(); }));
  EXPECT_FALSE(viewer_.connectDirectly(agent_->port(), 1s));

  for (const std::string& secret :
       {concat("=", viewer_.token()), account_, std::string(RunningAgent::kPassword)}) {
    EXPECT_THAT(agent_->process().output(), testing::Not(testing::HasSubstr(secret)));
  }
}

TEST_F(AgentAdmission, SendsItsSecretsToNoUnencryptedServiceBeyondThisComputer) {
  startAgent({.signalingUrl = "ws://192.0.2.1:23880/ws"});
  EXPECT_TRUE(agent_->process().waitForOutput(
      "[Signaling] Refusing unencrypted signaling address ws://192.0.2.1:23880/ws"));
  EXPECT_THAT(agent_->process().output(), testing::Not(testing::HasSubstr("Connect")));
}

TEST_F(AgentAdmission, AnAssistLinkWaitsForThePersonAtTheMachine) {
  startAgent();
  ASSERT_TRUE(eventually([&] { return service_.isOnline(account_, RunningAgent::kDeviceId); }));
  const auto user = platform::openInputDevice();

  const auto askAndClick = [&](ScriptedViewer& guest, platform::DesktopPoint button,
                               std::string_view outcome) {
    const ServiceReply link =
        service_.call("POST", "/api/v1/assist-links", account_,
                      {{"device_id", RunningAgent::kDeviceId}, {"require_confirm", true}});
    ASSERT_TRUE(guest.pair({.signalingUrl = service_.signalingUrl(), .assistToken = link.body.at("token")}));
    EXPECT_FALSE(guest.connectDirectly(agent_->port(), 500ms));
    user->movePointer(button);
    EXPECT_TRUE(eventually([&] {
      user->setButton(platform::MouseButton::Left, true);
      user->setButton(platform::MouseButton::Left, false);
      return agent_->process().waitForOutput(outcome, 50ms);
    }));
  };

  ScriptedViewer unwelcome;
  askAndClick(unwelcome, {740, 413}, "denied or timed out remote assist");
  EXPECT_FALSE(unwelcome.connectDirectly(agent_->port(), 500ms));

  askAndClick(viewer_, {540, 413}, "approved remote assist");
  EXPECT_TRUE(viewer_.connectDirectly(agent_->port()));
}

}  // namespace
}  // namespace quorvane::test
