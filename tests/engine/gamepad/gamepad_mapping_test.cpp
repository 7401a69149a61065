#include "engine/gamepad/gamepad_mapping.h"

#include <gmock/gmock.h>

#include "engine/gamepad/gamepad_state_data.h"

namespace quorvane::engine {
namespace {

using std::chrono::milliseconds;
using Locality = RumbleSide::Locality;

TEST(GamepadMapping, SticksHaveADeadZoneAndReachFullScale) {
  const std::pair<float, int16_t> cases[] = {{0.0F, 0},     {0.079F, 0},     {0.08F, 0},    {-0.079F, 0},
                                             {0.0801F, 4},  {0.1F, 712},     {0.5F, 14959}, {-0.5F, -14959},
                                             {1.0F, 32767}, {-1.0F, -32767}, {1.5F, 32767}, {-1.5F, -32767}};
  for (const auto& [value, expected] : cases) EXPECT_EQ(mapAppleStick(value), expected) << value;
}

TEST(GamepadMapping, TriggersRoundToTheNearestStep) {
  const std::pair<float, uint8_t> cases[] = {{0.001F, 0}, {0.002F, 1}, {0.5F, 128},
                                             {1.0F, 255}, {-0.2F, 0},  {1.2F, 255}};
  for (const auto& [value, expected] : cases) EXPECT_EQ(mapTrigger(value), expected) << value;
}

TEST(GamepadMapping, ButtonsFollowTheXInputWord) {
  using E = platform::GamepadElements;
  const std::pair<E, uint16_t> cases[] = {
      {E{.dpadUp = true}, 0x0001},       {E{.dpadDown = true}, 0x0002},
      {E{.dpadLeft = true}, 0x0004},     {E{.dpadRight = true}, 0x0008},
      {E{.menu = true}, 0x0010},         {E{.options = true}, 0x0020},
      {E{.leftThumb = true}, 0x0040},    {E{.rightThumb = true}, 0x0080},
      {E{.leftShoulder = true}, 0x0100}, {E{.rightShoulder = true}, 0x0200},
      {E{.home = true}, 0x0400},         {E{.buttonA = true}, 0x1000},
      {E{.buttonB = true}, 0x2000},      {E{.buttonX = true}, 0x4000},
      {E{.buttonY = true}, 0x8000},      {E{.buttonA = true, .buttonY = true, .leftTrigger = 1}, 0x9000},
  };
  for (const auto& [elements, expected] : cases) EXPECT_EQ(buttonWord(elements), expected) << expected;
}

TEST(GamepadMapping, AStateReportIsEighteenBigEndianBytes) {
  const GamepadStateData state{.slot = 2,
                               .buttons = 0x1234,
                               .leftTrigger = 0xAB,
                               .rightTrigger = 0x01,
                               .leftX = -2,
                               .leftY = 32767,
                               .rightX = 256,
                               .rightY = -32767,
                               .seq = 0x01020304};
  const std::array<uint8_t, 18> expected = {2,    1,    0x12, 0x34, 0xAB, 0x01, 0xFF, 0xFE, 0x7F,
                                            0xFF, 0x01, 0x00, 0x80, 0x01, 0x01, 0x02, 0x03, 0x04};
  EXPECT_EQ(state.serialize(), expected);
}

TEST(GamepadMapping, RumblePlaysWhereTheControllerCan) {
  using H = platform::HapticLocalities;
  const auto rumble = [](uint8_t large, uint8_t small, uint16_t ms) {
    return wire::GamepadRumbleData{.slot = 0, .largeMotor = large, .smallMotor = small, .durationMs = ms};
  };
  struct Case {
    const char* name;
    wire::GamepadRumbleData command;
    H haptics;
    RumblePlan expected;
  };
  const Case cases[] = {
      {"both handles",
       rumble(255, 51, 100),
       H{.leftHandle = true, .rightHandle = true},
       {RumbleSide{Locality::LeftHandle, 1.0F, 0.25F}, RumbleSide{Locality::RightHandle, 0.2F, 0.85F},
        milliseconds(100)}},
      {"only the default plays the stronger",
       rumble(40, 200, 0),
       H{.defaultLocality = true},
       {RumbleSide{Locality::Default, 200.0F / 255, 0.25F}, std::nullopt, milliseconds(1500)}},
      {"both handles as one and a right handle",
       rumble(40, 200, 10),
       H{.rightHandle = true, .handles = true},
       {RumbleSide{Locality::Handles, 40.0F / 255, 0.25F},
        RumbleSide{Locality::RightHandle, 200.0F / 255, 0.85F}, milliseconds(20)}},
      {"no haptics", rumble(10, 10, 5000), H{}, {std::nullopt, std::nullopt, milliseconds(2000)}},
  };
  for (const Case& c : cases) EXPECT_EQ(RumblePlan::of(c.command, c.haptics), c.expected) << c.name;
  const RumblePlan silent = RumblePlan::of(rumble(0, 0, 100), {.leftHandle = true, .rightHandle = true});
  EXPECT_TRUE(silent.left->stops() && silent.right->stops());
}

}  // namespace
}  // namespace quorvane::engine
