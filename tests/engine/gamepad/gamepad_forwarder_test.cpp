#include "engine/gamepad/gamepad_forwarder.h"

#include <gmock/gmock.h>

#include "engine/gamepad/gamepad_state_data.h"
#include "support/eventually.h"

namespace quorvane::engine {
namespace {

using platform::GamepadElements;
using testing::ElementsAre;
using testing::IsEmpty;
using testing::SizeIs;

/// Controllers that the test attaches and moves by hand, and that remember their rumble.
class HandController final : public platform::GameControllers {
 public:
  void rumble(ControllerId controller, float left, float right, std::chrono::milliseconds duration) override {
    const std::scoped_lock lock(mutex);
    rumbles.push_back({controller, left, right, duration});
  }
  struct Rumble {
    ControllerId controller;
    float left, right;
    std::chrono::milliseconds duration;
    friend bool operator==(const Rumble&, const Rumble&) = default;
  };
  std::mutex mutex;
  std::vector<Rumble> rumbles;
};

GamepadStateData parse(ByteView payload) {
  ByteReader reader(payload);
  GamepadStateData state{.slot = reader.u8(), .connected = reader.u8() == 1};
  state.buttons = reader.u16();
  state.leftTrigger = reader.u8();
  state.rightTrigger = reader.u8();
  state.leftX = reader.i16();
  state.leftY = reader.i16();
  state.rightX = reader.i16();
  state.rightY = reader.i16();
  state.seq = reader.u32();
  return state;
}

class Forwarder : public testing::Test {
 protected:
  Forwarder() { forwarder_.setupGameControllerObservers(); }

  void attach(platform::GameControllers::ControllerId id) {
    observers_.onAttached(id, "Pad", {.leftHandle = true, .rightHandle = true});
  }
  void move(platform::GameControllers::ControllerId id, GamepadElements elements) {
    observers_.onChanged(id, elements);
  }
  void advance(Micros by) {
    now_ += by;
    std::vector<std::function<void()>> due;
    for (auto it = timers_.begin(); it != timers_.end();) {
      if (it->first <= now_) {
        due.push_back(std::move(it->second));
        it = timers_.erase(it);
      } else {
        ++it;
      }
    }
    for (const auto& task : due) task();
  }
  std::vector<GamepadStateData> sent() {
    std::vector<GamepadStateData> states;
    for (const Bytes& payload : payloads_) states.push_back(parse(payload));
    return states;
  }

  bool running_ = true;
  bool connected_ = true;
  int64_t count_ = 0;
  int userInputs_ = 0;
  std::vector<Bytes> payloads_;
  std::vector<std::string> log_;
  Instant now_{1s};
  std::multimap<Instant, std::function<void()>> timers_;
  platform::GameControllers::Observers observers_;
  HandController* controllers_ = nullptr;
  GamepadForwarder forwarder_{
      GamepadSession{.isRunning = [this] { return running_; },
                     .isConnected = [this] { return connected_; },
                     .sendState = [this](ByteView payload) { payloads_.push_back(toBytes(payload)); },
                     .noteUserInput = [this] { ++userInputs_; },
                     .setConnectedGamepadCount = [this](int64_t count) { count_ = count; }},
      [this](std::string_view tag, std::string_view line) {
        log_.push_back(std::string(tag) + " " + std::string(line));
      },
      {.watch =
           [this](platform::GameControllers::Observers observers) {
             observers_ = std::move(observers);
             auto controllers = std::make_unique<HandController>();
             controllers_ = controllers.get();
             return controllers;
           },
       .now = [this] { return now_; },
       .postAfter = [this](Micros delay,
                           std::function<void()> task) { timers_.emplace(now_ + delay, std::move(task)); }}};
};

TEST_F(Forwarder, FirstChangeIsAlwaysReportedAndStickUpIsPositive) {
  attach(7);
  move(7, {});
  move(7, {.leftY = 1.0F, .rightX = -1.0F});
  advance(8ms);
  ASSERT_THAT(sent(), SizeIs(2));
  EXPECT_EQ(sent()[0], (GamepadStateData{.slot = 0, .seq = 1}));
  EXPECT_EQ(sent()[1], (GamepadStateData{.slot = 0, .leftY = 32767, .rightX = -32767, .seq = 2}));
  EXPECT_EQ(userInputs_, 2);
}

TEST_F(Forwarder, SticksAloneGoOutOncePer8msAndTheLastPositionIsNotLost) {
  attach(7);
  move(7, {.leftX = 1.0F});
  advance(3ms);
  move(7, {.leftX = 0.5F});
  advance(2ms);
  move(7, {});  // The stick is let go within the 8 ms.
  EXPECT_THAT(sent(), SizeIs(1));
  advance(3ms);
  ASSERT_THAT(sent(), SizeIs(2)) << "the newest state once the 8 ms have passed";
  EXPECT_EQ(sent()[1], (GamepadStateData{.slot = 0, .leftX = 0, .seq = 2}));
  advance(20ms);
  EXPECT_THAT(sent(), SizeIs(2)) << "nothing more without a change";
}

TEST_F(Forwarder, ButtonsAreNeverHeldBack) {
  attach(7);
  move(7, {.leftX = 1.0F});
  advance(3ms);
  move(7, {.buttonA = true, .leftX = 0.5F});
  ASSERT_THAT(sent(), SizeIs(2));
  EXPECT_EQ(sent()[1], (GamepadStateData{.slot = 0, .buttons = 0x1000, .leftX = 14959, .seq = 2}));
  advance(8ms);
  EXPECT_THAT(sent(), SizeIs(2));
}

TEST_F(Forwarder, AStickHeldBackPastAButtonReportWaits8msFromThatReport) {
  attach(7);
  move(7, {.leftX = 1.0F});
  advance(3ms);
  move(7, {.leftX = 0.5F});  // held back until 8 ms after the first report
  advance(2ms);
  move(7, {.buttonA = true, .leftX = 0.5F});
  advance(1ms);
  move(7, {.buttonA = true});  // the stick is let go 1 ms after the button report
  advance(2ms);
  EXPECT_THAT(sent(), SizeIs(2)) << "only 3 ms after the button report";
  advance(5ms);
  ASSERT_THAT(sent(), SizeIs(3));
  EXPECT_EQ(sent()[2], (GamepadStateData{.slot = 0, .buttons = 0x1000, .leftX = 0, .seq = 3}));
}

TEST_F(Forwarder, AHeldBackChangeThatReturnsToTheReportedStateSendsNothing) {
  attach(7);
  move(7, {.leftX = 1.0F});
  advance(3ms);
  move(7, {.leftX = 0.5F});
  move(7, {.leftX = 1.0F});
  advance(8ms);
  EXPECT_THAT(sent(), SizeIs(1));
}

TEST_F(Forwarder, NothingGoesOutWithoutAConnectedSession) {
  attach(7);
  connected_ = false;
  move(7, {.buttonB = true});
  running_ = false;
  move(7, {.buttonX = true});
  EXPECT_THAT(sent(), IsEmpty());
  running_ = connected_ = true;
  move(7, {.buttonY = true});
  EXPECT_THAT(sent(), ElementsAre(GamepadStateData{.slot = 0, .buttons = 0x8000, .seq = 1}));
}

TEST_F(Forwarder, DetachReportsFollowTheLastReport) {
  attach(7);
  attach(8);
  move(7, {.buttonA = true});
  observers_.onDetached(7);
  observers_.onDetached(8);  // Never reported, so it leaves without a word.
  EXPECT_THAT(sent(), ElementsAre(GamepadStateData{.slot = 0, .buttons = 0x1000, .seq = 1},
                                  GamepadStateData{.slot = 0, .connected = false, .seq = 2}));
  EXPECT_EQ(count_, 0);
  EXPECT_THAT(log_, ElementsAre("Gamepad Attached SDL2 GameController slot=0 (Pad)",
                                "Gamepad Attached SDL2 GameController slot=1 (Pad)",
                                "Gamepad Detached SDL2 GameController slot=0",
                                "Gamepad Detached SDL2 GameController slot=1"));
}

TEST_F(Forwarder, FourSlotsAtMostAndAFreedOneIsReused) {
  for (int id = 1; id <= 5; ++id) attach(id);
  EXPECT_EQ(count_, 4);
  EXPECT_EQ(forwarder_.slots(), (std::map<int64_t, uint8_t>{{1, 0}, {2, 1}, {3, 2}, {4, 3}}));
  move(5, {.buttonA = true});
  EXPECT_THAT(sent(), IsEmpty()) << "the fifth is ignored";
  observers_.onDetached(2);
  attach(6);
  EXPECT_EQ(forwarder_.slots().at(6), 1);
  EXPECT_EQ(count_, 4);
}

TEST_F(Forwarder, ResetMakesTheNextChangeAReportAndKeepsTheSequence) {
  attach(7);
  move(7, {.buttonA = true});
  forwarder_.resetSessionState();
  move(7, {.buttonA = true});
  EXPECT_THAT(sent(), ElementsAre(GamepadStateData{.slot = 0, .buttons = 0x1000, .seq = 1},
                                  GamepadStateData{.slot = 0, .buttons = 0x1000, .seq = 2}));
}

TEST_F(Forwarder, RumbleGoesToTheControllerInItsSlot) {
  attach(7);
  attach(8);
  forwarder_.applyRumble({.slot = 1, .largeMotor = 255, .smallMotor = 51, .durationMs = 0});
  forwarder_.applyRumble(
      {.slot = 3, .largeMotor = 255, .smallMotor = 255, .durationMs = 100});  // No one there.
  forwarder_.applyRumble({.slot = 1, .largeMotor = 0, .smallMotor = 0, .durationMs = 100});
  forwarder_.resetSessionState();
  using R = HandController::Rumble;
  EXPECT_TRUE(test::eventually([&] {
    const std::scoped_lock lock(controllers_->mutex);
    return controllers_->rumbles.size() == 4;
  }));
  const std::scoped_lock lock(controllers_->mutex);
  EXPECT_THAT(controllers_->rumbles,
              ElementsAre(R{8, 1.0F, 0.2F, std::chrono::milliseconds(1500)},
                          R{8, 0, 0, std::chrono::milliseconds(100)}, R{7, 0, 0, {}}, R{8, 0, 0, {}}));
}

}  // namespace
}  // namespace quorvane::engine
