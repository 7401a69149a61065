/*
 * Checks when a virtual display manager keeps, switches, replaces or removes its display, and what
 * it logs. The fake driver and its displays write each request into one shared record, whose flags
 * make creation or mode changes fail. Displays get rising ids from 100, so the returned id tells
 * whether a display was kept or replaced. A test makes requests, then takes the calls and log
 * lines gathered since the last look.
 */
#include <gmock/gmock.h>

#include "base/text.h"
#include "host/media/mac_virtual_display_manager.h"

namespace quorvane::host {
namespace {

using platform::DisplayMode;
using testing::ElementsAre;
using testing::IsEmpty;

std::string describe(DisplayMode mode) {
  return concat(mode.size.width, "x", mode.size.height, "@", mode.fps);
}

/// Spare outputs that note what they are asked to do.
struct Outputs {
  // The flags are read at each call, so a change also affects displays that already exist.
  bool canCreate = true;
  bool failsToCreate = false;
  bool refusesModes = false;
  platform::DisplayId nextId = 100;
  std::vector<std::string> calls;
};

class RecordedDisplay final : public platform::VirtualDisplay {
 public:
  RecordedDisplay(Outputs& outputs, platform::DisplayId id) : outputs_(outputs), id_(id) {}
  // Removal has no call of its own in the fake: destroying the object is what takes the display
  // away.
  ~RecordedDisplay() override { outputs_.calls.push_back(concat("remove ", id_)); }

  [[nodiscard]] platform::DisplayId id() const override { return id_; }
  [[nodiscard]] bool apply(DisplayMode mode) override {
    outputs_.calls.push_back("apply " + describe(mode));
    return !outputs_.refusesModes;
  }

 private:
  Outputs& outputs_;
  platform::DisplayId id_;
};

class RecordedDriver final : public platform::VirtualDisplayDriver {
 public:
  explicit RecordedDriver(Outputs& outputs) : outputs_(outputs) {}

  [[nodiscard]] bool canCreate() override { return outputs_.canCreate; }
  [[nodiscard]] std::unique_ptr<platform::VirtualDisplay> create(DisplayMode mode) override {
    // Noted before the failure check, so a failed attempt is on record too.
    outputs_.calls.push_back("create " + describe(mode));
    if (outputs_.failsToCreate) return nullptr;
    return std::make_unique<RecordedDisplay>(outputs_, outputs_.nextId++);
  }

 private:
  Outputs& outputs_;
};

class VirtualDisplayManager : public testing::Test {
 protected:
  /// What the outputs were asked and what was logged since the last call.
  std::pair<std::vector<std::string>, std::vector<std::string>> taken() {
    // Exchanging with empty lists means that each check sees only what happened since the one
    // before.
    return {std::exchange(outputs_.calls, {}), std::exchange(lines_, {})};
  }

  // Both records come before the manager and so outlive it: a display still present at the end of
  // a test writes to them from its destructor.
  Outputs outputs_;
  std::vector<std::string> lines_;
  MacVirtualDisplayManager manager_{std::make_unique<RecordedDriver>(outputs_),
                                    [this](std::string_view tag, std::string_view message) {
                                      // The tag is checked here for every message, so the tests
                                      // compare the text alone.
                                      EXPECT_EQ(tag, "VirtualDisplay");
                                      lines_.emplace_back(message);
                                    }};
};

TEST_F(VirtualDisplayManager, ReusesSwitchesOrReplacesItsOneDisplay) {
  // The request is adjusted first: 1921x1081 becomes 1920x1080 and 144 frames a second become 120.
  EXPECT_EQ(manager_.ensureDisplay(1921, 1081, 144), 100U);
  EXPECT_EQ(taken(),
            std::pair(std::vector<std::string>{"create 1920x1080@120"},
                      std::vector<std::string>{
                          "Created XRandR virtual display id=100 (1920x1080@120Hz, max=2560x1600)"}));

  // 121 also comes down to 120, which equals the current mode, so nothing is asked of the display
  // and nothing is logged.
  EXPECT_EQ(manager_.ensureDisplay(1920, 1080, 121), 100U);
  EXPECT_EQ(taken(), std::pair(std::vector<std::string>{}, std::vector<std::string>{}));

  // 2560x1440 fits the 2560x1600 maximum the display was created with, so the same display changes
  // mode and keeps id 100.
  EXPECT_EQ(manager_.ensureDisplay(2560, 1440, 60), 100U);
  EXPECT_EQ(
      taken(),
      std::pair(std::vector<std::string>{"apply 2560x1440@60"},
                std::vector<std::string>{"Reconfigured XRandR virtual display id=100 -> 2560x1440@60Hz"}));

  // 5000x3000 is brought down to 3840x2160. That is still beyond 2560x1600, so the display is
  // replaced, and the old one is removed before the new one is created.
  EXPECT_EQ(manager_.ensureDisplay(5000, 3000, 60), 101U);
  EXPECT_EQ(taken(), std::pair(std::vector<std::string>{"remove 100", "create 3840x2160@60"},
                               std::vector<std::string>{
                                   "Created XRandR virtual display id=101 (3840x2160@60Hz, max=3840x2160)"}));

  manager_.destroy();
  // With no display left, a second destroy neither calls nor logs anything.
  manager_.destroy();
  EXPECT_EQ(taken(),
            std::pair(std::vector<std::string>{"remove 101"},
                      std::vector<std::string>{
                          "Destroyed XRandR virtual display id=101 -> physical display topology restored"}));
}

TEST_F(VirtualDisplayManager, ReplacesADisplayThatRefusesAModeWithoutSayingSo) {
  ASSERT_EQ(manager_.ensureDisplay(800, 600, 20), 100U);
  // Discards the record of the first creation.
  taken();
  outputs_.refusesModes = true;
  // The mode fits, so the manager tries to switch first and replaces the display only after the
  // refusal. The new display receives its mode on creation, without another apply.
  EXPECT_EQ(manager_.ensureDisplay(1280, 720, 60), 101U);
  const auto [calls, lines] = taken();
  EXPECT_THAT(calls, ElementsAre("apply 1280x720@60", "remove 100", "create 1280x720@60"));
  EXPECT_THAT(lines, ElementsAre(testing::StartsWith("Created XRandR virtual display id=101 ")));
}

TEST_F(VirtualDisplayManager, SaysWhyWhenNoDisplayCanBeMade) {
  outputs_.canCreate = false;
  EXPECT_FALSE(manager_.isSupported());
  EXPECT_EQ(manager_.ensureDisplay(1920, 1080, 60), std::nullopt);
  EXPECT_EQ(taken().second,
            std::vector<std::string>{"XRandR virtual display unavailable: the X server has no spare output"});

  // Creation is now allowed but returns null, which has a log message of its own.
  outputs_.canCreate = true;
  outputs_.failsToCreate = true;
  EXPECT_EQ(manager_.ensureDisplay(1920, 1080, 60), std::nullopt);
  EXPECT_EQ(taken().second, std::vector<std::string>{"XRandR virtual display mode setup failed"});

  // No display was ever made, so there is no removal to report.
  manager_.destroy();
  EXPECT_THAT(taken().second, IsEmpty());
}

}  // namespace
}  // namespace quorvane::host
