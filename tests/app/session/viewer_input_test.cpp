#include "app/session/viewer_input.h"

#include <gtest/gtest.h>

#include <optional>

#include "app/services/remote_engine.h"
#include "engine_calls.h"

namespace quorvane::test {
namespace {

using app::ViewerInput;

// Positions travel as fractions of the remote screen times 65535, rounded; worked out by hand for
// a 1600 x 900 remote screen.
class ViewerInputTest : public testing::Test {
 protected:
  void SetUp() override { input.setSourceSize({1600, 900}); }

  QStringList sent() {
    const QStringList lines = inputLines(engine);
    engine.forgetCalls();
    return lines;
  }

  EngineDouble& engine = sessionEngine();
  ViewerInput input{app::RemoteEngine()};
};

struct PointerCase {
  const char* name;
  QSizeF area;
  std::optional<QRectF> shown;  ///< Where the 1:1 picture really stands, or nothing when fitted.
  QPointF at;
  const char* expected;
};

TEST_F(ViewerInputTest, PointerLandsOnThePixelPointedAt) {
  const PointerCase cases[] = {
      {"fitted exactly", {800, 450}, {}, {200, 225}, "move 16384 32768"},
      {"bars left and right", {1000, 450}, {}, {300, 225}, "move 16384 32768"},
      {"on the left bar", {1000, 450}, {}, {50, 100}, "move 0 14563"},
      {"bars above and below", {800, 650}, {}, {400, 190}, "move 32768 13107"},
      {"1:1 panned", {800, 450}, QRectF(-300, -200, 1600, 900), {100, 250}, "move 16384 32768"},
      {"1:1 in a larger area", {2000, 1000}, QRectF(200, 50, 1600, 900), {1000, 500}, "move 32768 32768"},
      {"1:1 beside the picture", {2000, 1000}, QRectF(200, 50, 1600, 900), {100, 500}, "move 0 32768"},
  };
  for (const auto& c : cases) {
    input.setShownRect(c.shown);
    input.pointerMoved(c.at, c.area);
    EXPECT_EQ(sent(), QStringList{c.expected}) << c.name;
  }
}

TEST_F(ViewerInputTest, ButtonsGoDownAndUpInOrderAtTheLastPosition) {
  input.pointerButtons({200, 225}, {800, 450}, Qt::LeftButton);
  input.pointerButtons({400, 225}, {800, 450}, Qt::LeftButton | Qt::RightButton);
  input.pointerButtons({400, 225}, {800, 450}, 0);
  EXPECT_EQ(sent(), (QStringList{"move 16384 32768", "button 1 down 16384 32768", "move 32768 32768",
                                 "button 2 down 32768 32768", "move 32768 32768", "button 1 up 32768 32768",
                                 "button 2 up 32768 32768"}));
}

TEST_F(ViewerInputTest, WheelTurnsPointsIntoWheelSteps) {
  const struct {
    double dx, dy;
    const char* expected;
  } cases[] = {
      {0, 100, "wheel 65416 0"},  // down: -120 as a 16-bit pattern
      {0, -100, "wheel 120 0"},
      {0, 40000, "wheel 32768 0"},  // limited to -32768
      {100, 0, "wheel 0 120"},
  };
  for (const auto& c : cases) {
    input.wheel(c.dx, c.dy);
    EXPECT_EQ(sent(), QStringList{c.expected}) << c.dx << "," << c.dy;
  }
}

TEST_F(ViewerInputTest, TrackpadPansInStepsAndPinchesWithControl) {
  input.panZoomStarted();
  input.panZoomUpdated(1.0, 0, 7);
  EXPECT_TRUE(sent().isEmpty());
  input.panZoomUpdated(1.0, 0, 2);
  EXPECT_EQ(sent(), QStringList{"wheel 50 0"});
  input.panZoomUpdated(1.0, 0, 7);  // 1 point was kept
  EXPECT_EQ(sent(), QStringList{"wheel 50 0"});
  input.panZoomUpdated(1.03, 0, 0);
  EXPECT_TRUE(sent().isEmpty());
  input.panZoomUpdated(1.05, 0, 0);
  EXPECT_EQ(sent(), (QStringList{"key 17 down", "wheel 120 0", "key 17 up"}));
  input.panZoomUpdated(1.08, 0, 0);
  EXPECT_TRUE(sent().isEmpty());
}

TEST_F(ViewerInputTest, PinchLeavesAHeldControlHeld) {
  input.keyPressed(37, Qt::Key_Control, Qt::ControlModifier, {});
  input.panZoomStarted();
  input.panZoomUpdated(0.9, 0, 0);
  EXPECT_EQ(sent(), (QStringList{"key 17 down", "wheel 65416 0"}));
  input.keyReleased(37, Qt::Key_Control, false);
  EXPECT_EQ(sent(), QStringList{"key 17 up"});
}

struct KeyStep {
  bool press;
  quint32 scanCode;
  int key;
  Qt::KeyboardModifiers modifiers;
  const char* text;
  bool autoRepeat;
};

TEST_F(ViewerInputTest, KeysFollowThePhysicalKey) {
  const auto down = [](quint32 scan, int key, const char* text = "", Qt::KeyboardModifiers mods = {}) {
    return KeyStep{true, scan, key, mods, text, false};
  };
  const auto up = [](quint32 scan, int key, bool autoRepeat = false) {
    return KeyStep{false, scan, key, {}, "", autoRepeat};
  };
  const struct {
    const char* name;
    std::vector<KeyStep> steps;
    QStringList expected;
  } cases[] = {
      {"Shift+a",
       {down(50, Qt::Key_Shift), down(38, Qt::Key_A, "A", Qt::ShiftModifier), up(38, Qt::Key_A),
        up(50, Qt::Key_Shift)},
       {"key 16 down", "key 65 down", "key 65 up", "key 16 up"}},
      {"1, then Shift, then 1 released as !",
       {down(10, Qt::Key_1, "1"), down(50, Qt::Key_Shift), up(10, Qt::Key_Exclam), up(50, Qt::Key_Shift)},
       {"key 49 down", "key 16 down", "key 49 up", "key 16 up"}},
      {"held A repeats, its false releases are dropped",
       {down(38, Qt::Key_A, "a"), up(38, Qt::Key_A, true), down(38, Qt::Key_A, "a"), up(38, Qt::Key_A)},
       {"key 65 down", "key 65 down", "key 65 up"}},
      {"a letter without a code types text",
       {down(47, Qt::Key_Eacute, "é"), up(47, Qt::Key_Eacute)},
       {"text é"}},
      {"keypad digit types text",
       {down(84, Qt::Key_5, "5", Qt::KeypadModifier), up(84, Qt::Key_5)},
       {"text 5"}},
      {"Tab, Escape and F5 have codes",
       {down(23, Qt::Key_Tab), up(23, Qt::Key_Tab), down(9, Qt::Key_Escape), up(9, Qt::Key_Escape),
        down(71, Qt::Key_F5), up(71, Qt::Key_F5)},
       {"key 9 down", "key 9 up", "key 27 down", "key 27 up", "key 116 down", "key 116 up"}},
      {"both Shift keys are one Shift",
       {down(50, Qt::Key_Shift), down(62, Qt::Key_Shift), up(50, Qt::Key_Shift), up(62, Qt::Key_Shift)},
       {"key 16 down", "key 16 down", "key 16 up"}},
  };
  for (const auto& c : cases) {
    for (const KeyStep& step : c.steps) {
      if (step.press) {
        input.keyPressed(step.scanCode, step.key, step.modifiers, QString::fromUtf8(step.text));
      } else {
        input.keyReleased(step.scanCode, step.key, step.autoRepeat);
      }
    }
    EXPECT_EQ(sent(), c.expected) << c.name;
    EXPECT_EQ(input.heldKeyCount(), 0) << c.name;
  }
}

TEST_F(ViewerInputTest, ReleasingAllLeavesNothingHeld) {
  input.keyPressed(37, Qt::Key_Control, Qt::ControlModifier, {});
  input.keyPressed(38, Qt::Key_A, Qt::ControlModifier, "\x01");
  input.pointerButtons({200, 225}, {800, 450}, Qt::LeftButton);
  sent();
  input.releaseAll();
  EXPECT_EQ(sent(), (QStringList{"button 1 up 16384 32768", "key 65 up", "key 17 up"}));
  // The real releases that follow find nothing held.
  input.keyReleased(38, Qt::Key_A, false);
  input.keyReleased(37, Qt::Key_Control, false);
  input.releaseAll();
  EXPECT_TRUE(sent().isEmpty());
}

TEST_F(ViewerInputTest, CancelledPointerReleasesOnlyTheButtons) {
  input.keyPressed(50, Qt::Key_Shift, Qt::ShiftModifier, {});
  input.pointerButtons({200, 225}, {800, 450}, Qt::LeftButton | Qt::MiddleButton);
  sent();
  input.releaseButtons();
  EXPECT_EQ(sent(), (QStringList{"button 1 up 16384 32768", "button 3 up 16384 32768"}));
  EXPECT_EQ(input.heldKeyCount(), 1);
}

}  // namespace
}  // namespace quorvane::test
