#include <SDL2/SDL.h>
#include <gmock/gmock.h>

#include "engine/gamepad/gamepad_forwarder.h"
#include "engine/gamepad/gamepad_state_data.h"
#include "support/eventually.h"

namespace quorvane::engine {
namespace {

/// A controller that SDL itself simulates, with the rumble it was asked for.
struct VirtualPad {
  std::atomic<int> low = -1;
  std::atomic<int> high = -1;
  SDL_Joystick* joystick = nullptr;
  SDL_JoystickID id = -1;
};

int onRumble(void* pad, Uint16 low, Uint16 high) {
  static_cast<VirtualPad*>(pad)->low = low;
  static_cast<VirtualPad*>(pad)->high = high;
  return 0;
}

class SdlControllers : public testing::Test {
 protected:
  SdlControllers() {
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    EXPECT_EQ(SDL_InitSubSystem(SDL_INIT_JOYSTICK), 0) << SDL_GetError();
  }
  ~SdlControllers() override {
    forwarder_.reset();
    for (auto& pad : pads_) SDL_JoystickClose(pad->joystick);
    while (SDL_NumJoysticks() > 0) SDL_JoystickDetachVirtual(0);
    SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
  }

  VirtualPad& plugIn() {
    auto& pad = *pads_.emplace_back(std::make_unique<VirtualPad>());
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    desc.axis_mask = (1U << SDL_CONTROLLER_AXIS_MAX) - 1;
    desc.button_mask = (1U << SDL_CONTROLLER_BUTTON_MAX) - 1;
    desc.name = "Virtual pad";
    desc.userdata = &pad;
    desc.Rumble = onRumble;
    const int index = SDL_JoystickAttachVirtualEx(&desc);
    EXPECT_GE(index, 0) << SDL_GetError();
    pad.joystick = SDL_JoystickOpen(index);
    pad.id = SDL_JoystickInstanceID(pad.joystick);
    return pad;
  }

  void start() {
    forwarder_.emplace(GamepadSession{.isRunning = [] { return true; },
                                      .isConnected = [] { return true; },
                                      .sendState =
                                          [this](ByteView payload) {
                                            const std::scoped_lock lock(mutex_);
                                            payloads_.push_back(toBytes(payload));
                                          },
                                      .noteUserInput = [] {},
                                      .setConnectedGamepadCount = [](int64_t) {}},
                       [](std::string_view, std::string_view) {});
    forwarder_->setupGameControllerObservers();
  }

  /// Waits for a report from `slot` whose bytes 2 to 13 are `state`'s.
  [[nodiscard]] bool reports(const GamepadStateData& state) {
    const auto expected = state.serialize();
    return test::eventually([&] {
      const std::scoped_lock lock(mutex_);
      return std::ranges::any_of(payloads_, [&](const Bytes& payload) {
        return payload.size() == expected.size() &&
               std::equal(expected.begin(), expected.begin() + 14, payload.begin());
      });
    });
  }

  std::vector<std::unique_ptr<VirtualPad>> pads_;
  std::mutex mutex_;
  std::vector<Bytes> payloads_;
  std::optional<GamepadForwarder> forwarder_;
};

TEST_F(SdlControllers, ReportsSticksButtonsAndTriggersWithUpPositive) {
  VirtualPad& pad = plugIn();
  start();
  ASSERT_TRUE(test::eventually([&] { return forwarder_->slots().size() == 1; }));
  SDL_JoystickSetVirtualAxis(pad.joystick, SDL_CONTROLLER_AXIS_LEFTY, -32768);  // SDL's up.
  SDL_JoystickSetVirtualAxis(pad.joystick, SDL_CONTROLLER_AXIS_RIGHTX, 32767);
  SDL_JoystickSetVirtualAxis(pad.joystick, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767);
  SDL_JoystickSetVirtualButton(pad.joystick, SDL_CONTROLLER_BUTTON_A, 1);
  SDL_JoystickSetVirtualButton(pad.joystick, SDL_CONTROLLER_BUTTON_DPAD_LEFT, 1);
  EXPECT_TRUE(reports({.slot = 0, .buttons = 0x1004, .rightTrigger = 255, .leftY = 32767, .rightX = 32767}));
}

TEST_F(SdlControllers, IgnoresAFifthController) {
  for (int i = 0; i < 5; ++i) plugIn();
  start();
  ASSERT_TRUE(test::eventually([&] { return forwarder_->slots().size() == 4; }));
  SDL_JoystickSetVirtualButton(pads_[4]->joystick, SDL_CONTROLLER_BUTTON_B, 1);
  SDL_JoystickSetVirtualButton(pads_[0]->joystick, SDL_CONTROLLER_BUTTON_Y, 1);
  ASSERT_TRUE(reports({.slot = 0, .buttons = 0x8000}));
  const std::scoped_lock lock(mutex_);
  for (const Bytes& payload : payloads_) EXPECT_EQ(payload[2] & 0x20, 0) << "button B of the fifth";
  EXPECT_FALSE(forwarder_->slots().contains(pads_[4]->id));
}

TEST_F(SdlControllers, PlaysTheHostsRumble) {
  VirtualPad& pad = plugIn();
  start();
  ASSERT_TRUE(test::eventually([&] { return forwarder_->slots().size() == 1; }));
  forwarder_->applyRumble({.slot = 0, .largeMotor = 255, .smallMotor = 128, .durationMs = 500});
  // Each step of a host's motor is 257 steps of SDL's.
  EXPECT_TRUE(test::eventually([&] { return pad.low == 65535 && pad.high == 128 * 257; }));
  forwarder_->applyRumble({.slot = 0, .largeMotor = 0, .smallMotor = 0, .durationMs = 500});
  EXPECT_TRUE(test::eventually([&] { return pad.low == 0 && pad.high == 0; }));
}

}  // namespace
}  // namespace quorvane::engine
