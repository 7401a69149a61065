#include "agent_fixture.h"
#include "support/child_process.h"

namespace quorvane::test {
namespace {

using testing::HasSubstr;
using testing::Not;
using wire::ControlCommandCode;
using wire::StreamConfigData;

constexpr uint32_t kRed = 0xE02020;
constexpr uint32_t kBlue = 0x2040C0;
constexpr uint32_t kGreen = 0x20C040;

std::string xrandr(std::vector<std::string> arguments = {}) {
  arguments.insert(arguments.begin(), "xrandr");
  ChildProcess program({.arguments = std::move(arguments)});
  EXPECT_EQ(program.wait(), 0) << program.output();
  return program.output();
}

/// The agent on Xorg's dummy driver, whose spare outputs can become further displays.
class AgentDisplays : public AgentFixture {
 protected:
  AgentDisplays() : AgentFixture(Desktop::Outputs::WithSpares) {}
};

TEST_F(AgentDisplays, SwitchesToTheDisplayThatTheViewerNames) {
  xrandr({"--addmode", "DUMMY1", "800x600"});
  xrandr({"--output", "DUMMY1", "--mode", "800x600", "--pos", "1280x0"});
  desktop_.paint(kRed);
  desktop_.paint({1280, 0, 800, 600}, kBlue);
  ASSERT_TRUE(stream());
  EXPECT_TRUE(shows(50, 50, kRed));

  viewer_.command(ControlCommandCode::DisplaySelect, 1);
  EXPECT_TRUE(shows(50, 50, kBlue));
  viewer_.command(ControlCommandCode::DisplaySelect, 0xFFFF);  // The next one, which is the first again.
  EXPECT_TRUE(shows(50, 50, kRed));
}

TEST_F(AgentDisplays, StreamsAVirtualDisplayAndRemovesItWhenTheSessionEnds) {
  desktop_.paint(kRed);
  ASSERT_TRUE(connect(viewer_));
  StreamConfigData wanted = kSmallStream;
  wanted.screenOff = 3;
  const auto ack = viewer_.configure(wanted);
  ASSERT_TRUE(ack);
  EXPECT_TRUE(ack->has(StreamConfigData::kFromVirtualDisplay));
  EXPECT_TRUE(ack->has(StreamConfigData::kVirtualDisplayAvailable));
  EXPECT_EQ(std::pair(+ack->width, +ack->height), std::pair(640, 360));

  // It lies to the right of the desktop's own display.
  desktop_.paint({1280, 0, 640, 360}, kGreen);
  EXPECT_TRUE(shows(50, 50, kGreen));
  EXPECT_THAT(xrandr(), HasSubstr("Quorvane"));

  viewer_.command(ControlCommandCode::GracefulDisconnect);
  ASSERT_TRUE(logs("Destroyed XRandR virtual display id="));
  EXPECT_THAT(xrandr(), Not(HasSubstr("Quorvane")));
}

}  // namespace
}  // namespace quorvane::test
