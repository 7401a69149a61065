#include "agent_fixture.h"
#include "support/desktop/recording_window.h"

namespace quorvane::test {
namespace {

using wire::ControlCommandCode;

class AgentInput : public AgentFixture {
 protected:
  void holdShiftAndAnExtraButton() {
    viewer_.input({4, 1, 16});
    viewer_.input({2, 3, 4, 100, 100});
    ASSERT_TRUE(window_.waitFor("down Shift_L") && window_.waitFor("press 8"));
  }

  [[nodiscard]] bool bothComeUp() { return window_.waitFor("up Shift_L") && window_.waitFor("release 8"); }

  RecordingWindow window_{desktop_};
};

TEST_F(AgentInput, ReachesAWindowAndTheClipboard) {
  ASSERT_TRUE(stream());
  viewer_.input({4, 1, 'Q'});
  viewer_.input({4, 0, 'Q'});
  for (const char16_t unit : std::u16string_view(u"你好😀")) viewer_.input({6, 0, unit});
  viewer_.input({2, 3, 2, 65535, 65535});
  viewer_.input({2, 0, 2});
  viewer_.input({3, 0, 120});
  viewer_.input({7, 1, 16384, 16384});
  viewer_.input({7, 3, 32768, 32768});

  ASSERT_TRUE(window_.waitFor("release 1"));
  EXPECT_EQ(window_.typedText(), "q你好😀") << testing::PrintToString(window_.events());
  EXPECT_THAT(window_.events(), testing::IsSupersetOf({"move 1279,719", "press 3", "release 3", "press 4",
                                                       "move 320,180", "press 1", "move 640,360"}));

  const std::string text = std::string(1023, 'x') + "剪贴板" + std::string(3000, 'y');
  viewer_.paste(text);
  EXPECT_TRUE(viewer_.until([&] { return desktop_.clipboardText() == text; }));
}

TEST_F(AgentInput, ComesUpOnDisconnect) {
  ASSERT_TRUE(stream());
  holdShiftAndAnExtraButton();
  viewer_.command(ControlCommandCode::GracefulDisconnect);
  EXPECT_TRUE(bothComeUp());
  EXPECT_TRUE(viewer_.until([&] { return viewer_.sawSessionReset(); }));
}

TEST_F(AgentInput, ComesUpAfterSilenceEvenWithoutAStream) {
  ASSERT_TRUE(connect(viewer_));
  holdShiftAndAnExtraButton();
  EXPECT_TRUE(agent_->process().waitForOutput("Client idle >15s", 15s + kPatience));
  EXPECT_TRUE(bothComeUp());
}

TEST_F(AgentInput, ComesUpOnSigterm) {
  ASSERT_TRUE(stream());
  holdShiftAndAnExtraButton();
  agent_->process().signal(SIGTERM);
  EXPECT_EQ(agent_->process().wait(), 0);
  EXPECT_TRUE(bothComeUp());
}

TEST_F(AgentInput, ComesUpWhenTheAppHasGone) {
  std::optional<ChildProcess> app(Command{.arguments = {"sleep", "180"}});
  startAgent({.parent = app->pid()});
  ASSERT_TRUE(stream());
  holdShiftAndAnExtraButton();
  app.reset();
  EXPECT_EQ(agent_->process().wait(), 0);
  EXPECT_TRUE(bothComeUp());
}

TEST_F(AgentInput, ComesUpWhenAnotherViewerTakesOver) {
  ASSERT_TRUE(stream());
  holdShiftAndAnExtraButton();
  viewer_.command(ControlCommandCode::VideoPause, 1);
  ASSERT_TRUE(viewer_.roundTrip());

  ScriptedViewer successor;
  ASSERT_TRUE(connect(successor));
  EXPECT_TRUE(bothComeUp());
  ASSERT_TRUE(successor.configure(kSmallStream));
  EXPECT_TRUE(successor.until([&] { return !successor.frames().empty(); }));
}

TEST_F(AgentInput, IgnoresJunkReplaysAndUnsealedPackets) {
  ASSERT_TRUE(stream());
  const Bytes typed = viewer_.seal(wire::PacketType::InputEvent, wire::InputEventData{6, 0, 'a'}.serialize());
  viewer_.sendRaw(typed);
  viewer_.sendRaw(typed);

  const auto other = wire::InputEventData{6, 0, 'b'}.serialize();
  viewer_.sendRaw(wire::PacketHeader{.type = wire::PacketType::InputEvent, .seq = 900}.build(other));
  viewer_.sendRaw(wire::PacketHeader{.type = wire::PacketType::ControlCommand, .seq = 901}.build(
      wire::ControlPayloadData{ControlCommandCode::GracefulDisconnect}.serialize()));
  const Bytes genuine = viewer_.seal(wire::PacketType::InputEvent, other);
  for (size_t i = 0; i < genuine.size(); ++i) {
    Bytes damaged = genuine;
    damaged[i] ^= 0x40;
    viewer_.sendRaw(damaged);
    viewer_.sendRaw(ByteView(genuine).first(i));
    ASSERT_TRUE(viewer_.roundTrip());
  }

  viewer_.input({6, 0, 'z'});
  ASSERT_TRUE(window_.waitFor("up z")) << testing::PrintToString(window_.events());
  EXPECT_EQ(window_.typedText(), "az");
}

}  // namespace
}  // namespace quorvane::test
