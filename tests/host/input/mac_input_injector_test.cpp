#include "host/input/mac_input_injector.h"

#include <gmock/gmock.h>

#include "host/input/key_table.h"
#include "support/desktop/recording_window.h"
#include "wire/control_records.h"

namespace quorvane::host {
namespace {

using testing::ElementsAre;
using testing::UnorderedElementsAre;

constexpr uint16_t negative(int magnitude) {
  return static_cast<uint16_t>(-magnitude);
}

class InputInjector : public testing::Test {
 protected:
  void send(std::initializer_list<wire::InputEventData> events) {
    for (const auto& event : events) injector_.handle(event);
  }

  /// What the window has seen since the last call, without moves that went nowhere.
  std::vector<std::string> seen() {
    // Releasing a key waits for the server, and a key that is up makes no event.
    device_->setKey(*windowsVkToMacKeyCode(27), false);
    const std::vector<std::string> all = window_.events();
    std::vector<std::string> fresh;
    for (; read_ < all.size(); ++read_) {
      const std::string& event = all[read_];
      if (!event.starts_with("move") || std::exchange(lastMove_, event) != event) fresh.push_back(event);
    }
    return fresh;
  }

  test::Desktop desktop_{1000, 500};
  test::RecordingWindow window_{desktop_};
  std::unique_ptr<platform::InputDevice> device_ = platform::openInputDevice();
  MacInputInjector injector_{*device_};
  size_t read_ = 0;
  std::string lastMove_;
};

TEST_F(InputInjector, MovesThePointerAndClicks) {
  send({{1, 0, 16384, 32768}, {5, 0, 10, negative(20)}, {5, 0, negative(30000), 30000}});
  EXPECT_THAT(seen(), ElementsAre("move 250,250", "move 260,230", "move 0,499"));

  send({{2, 3, 1, 6554, 13107},
        {2, 2, 1, 13107, 13107},
        {2, 1, 2},
        {2, 0, 2},
        {2, 1, 3},
        {2, 0, 3},
        {2, 1, 6}});
  EXPECT_THAT(seen(), ElementsAre("move 100,100", "press 1", "move 200,100", "release 1", "press 3",
                                  "release 3", "press 2", "release 2"));
}

TEST_F(InputInjector, SkipsARecordThatComesTwiceInARow) {
  // A record that the viewer sends again carries its event id again; records without one all count.
  send({{1, 0, 6554, 0, 0, 7}, {5, 0, 10, 0, 0, 7}, {5, 0, 10, 0, 0, 8}, {5, 0, 10, 0, 0, 7}});
  send({{5, 0, 10}, {5, 0, 10}});
  EXPECT_THAT(seen(), ElementsAre("move 100,0", "move 110,0", "move 120,0", "move 130,0", "move 140,0"));
}

TEST_F(InputInjector, TurnsTheWheelByWholeNotches) {
  send({{3, 0, 19}, {3, 0, negative(19)}, {3, 0, 50}});
  EXPECT_THAT(seen(), ElementsAre());
  send({{3, 0, 50}, {3, 0, negative(60)}, {3, 0, 0, 60}, {3, 0, 0, negative(60)}});
  EXPECT_THAT(seen(), ElementsAre("press 4", "release 4", "press 5", "release 5", "press 7", "release 7",
                                  "press 6", "release 6"));
}

TEST_F(InputInjector, AWheelTurnedInStepsBelowALineScrollsAsFar) {
  for (int step = 0; step < 6; ++step) send({{3, 0, 10}});
  for (int step = 0; step < 4; ++step) send({{3, 0, 0, negative(15)}});
  EXPECT_THAT(seen(), ElementsAre("press 4", "release 4", "press 6", "release 6"));
}

TEST_F(InputInjector, TakesTheFirstFingerForTheLeftButton) {
  send({{7, 1, 6554, 13107}, {7, 0x21, 0, 0}, {7, 2, 13107, 13107}, {7, 3, 13107, 26214}, {7, 4, 0, 0}});
  EXPECT_THAT(seen(), ElementsAre("move 100,100", "press 1", "move 200,100", "move 200,200", "release 1"));
  send({{7, 1, 6554, 13107}, {7, 0x25, 0, 0}});
  EXPECT_THAT(seen(), ElementsAre("move 100,100", "press 1", "release 1"));
}

TEST_F(InputInjector, PressesEveryKeyOfTheTable) {
  for (uint16_t key = 0; key < 300; ++key) send({{4, 1, key}, {4, 0, key}});
  std::string names;
  for (const std::string& event : seen()) {
    if (event.starts_with("down ")) names += event.substr(4);
  }
  EXPECT_EQ(
      names,
      " BackSpace Tab Return Shift_L Control_L Alt_L Escape space Prior Next End Home Left Up Right Down"
      " Delete 0 1 2 3 4 5 6 7 8 9 a b c d e f g h i j k l m n o p q r s t u v w x y z Super_L Super_R"
      " F1 F2 F3 F4 F5 F6 F7 F8 F9 F10 F11 F12 Shift_L Shift_R Control_L Control_R Alt_L Alt_R"
      " semicolon equal comma minus period slash grave bracketleft backslash bracketright apostrophe");
}

TEST_F(InputInjector, TypesTextOnceWhateverTheLayoutAndShift) {
  send({{4, 1, 16}, {4, 1, 'A'}, {4, 0, 'A'}});
  for (const char16_t unit : std::u16string_view(u"b你好é😀\n")) send({{6, 0, unit}});
  send({{4, 0, 160}, {4, 1, 'A'}, {4, 0, 'A'}});
  send({{6, 0, 0xD83D}, {6, 0, u'中', 0, 0, 7}, {6, 0, u'中', 0, 0, 7}, {6, 0, 0xDE00}, {6, 0, u'中'}});
  seen();
  EXPECT_EQ(window_.typedText(), "Ab你好é😀\na中中");
}

TEST_F(InputInjector, TypesMoreCharactersThanThereAreSpareKeys) {
  const std::string text = "天地玄黄宇宙洪荒日月盈昃辰宿列张寒来暑往秋收冬藏闰余成岁律吕调阳";
  for (const char16_t unit :
       std::u16string_view(u"天地玄黄宇宙洪荒日月盈昃辰宿列张寒来暑往秋收冬藏闰余成岁律吕调阳")) {
    send({{6, 0, unit}});
    seen();
  }
  EXPECT_EQ(window_.typedText(), text);
}

TEST_F(InputInjector, LetsGoOfEverything) {
  send({{4, 1, 91}, {4, 1, 'A'}});
  for (uint16_t button = 1; button <= 5; ++button) send({{2, 1, button, 0, 0, button}});
  seen();
  injector_.releaseAllInputs();
  EXPECT_THAT(seen(), UnorderedElementsAre("release 1", "release 2", "release 3", "release 8", "release 9",
                                           "up a", "up Super_L"));

  // The next viewer counts its events from the start.
  send({{4, 1, 'B', 0, 0, 5}});
  EXPECT_THAT(seen(), ElementsAre("down b"));
}

/// Two displays side by side, which a plain X server for tests cannot have.
struct TwoDisplays : platform::InputDevice {
  bool isAvailable() override { return true; }
  platform::DesktopArea displayBounds(uint32_t id) override { return {{id == 2 ? 1920 : 0, 0}, 1920, 1080}; }
  void movePointer(platform::DesktopPoint point) override { pointer = point; }
  void setButton(platform::MouseButton, bool) override {}
  void scroll(int, int) override {}
  void setKey(platform::KeyCode, bool) override {}
  void typeCharacter(char32_t) override {}

  platform::DesktopPoint pointer;
};

TEST(InputMapping, StaysOnTheCapturedDisplay) {
  TwoDisplays device;
  MacInputInjector injector(device);
  injector.handle({1, 0, 65535, 65535});
  EXPECT_EQ(device.pointer, (platform::DesktopPoint{1919, 1079}));
  injector.setTargetDisplayId(2);
  injector.handle({1, 0, 0, 32768});
  EXPECT_EQ(device.pointer, (platform::DesktopPoint{1920, 540}));
  injector.handle({5, 0, negative(5), 0});
  EXPECT_EQ(device.pointer, (platform::DesktopPoint{1920, 540}));
}

}  // namespace
}  // namespace quorvane::host
