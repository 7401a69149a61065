/*
 * Drives the switch and the segmented control with clicks, drags and key presses sent through a
 * QmlScene, then reads their geometry properties back. The scene's root item plays the owner: it
 * counts the requests and decides whether to apply them, which separates a control that asks from
 * one that changes itself. Moving parts are polled until they reach their resting place. The last
 * test builds its scene under ReducedMotion and reads the end values at once, without polling.
 */
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QStyleHints>
#include <QTest>

#include "qml_scene.h"

namespace quorvane::app::design {
namespace {

// Upper limit of a wait, not its usual length: qWaitFor returns as soon as its condition holds, so
// only a failing test takes this long.
constexpr int kPatienceMs = 20000;

/// An owner that counts what the switch asks and takes it only when `accepts`.
const QByteArray kSwitchScene = R"(
import QtQuick
import Quorvane.Design
Item {
    property bool accepts: false
    property int asked: 0
    property bool lastWanted: false
    QvSwitch {
        objectName: "switch"
        x: 100; y: 100
        checked: false
        onRequested: wanted => {
            parent.asked += 1
            parent.lastWanted = wanted
            if (parent.accepts) checked = wanted
        }
    }
}
)";

// Keeps the event loop running while it polls, so the thumb's animation can advance. The tolerance
// of 0.001 is there because an animated position need not land exactly on its target. It returns
// at once if the thumb is already at `left`, and false once the patience runs out.
bool waitForRest(QmlScene& scene, double left) {
  return QTest::qWaitFor([&] { return std::abs(scene.read("switch", "thumbLeft").toDouble() - left) < 1e-3; },
                         kPatienceMs);
}

TEST(SwitchControl, TapsAskAndOnlyTheOwnerMovesTheThumb) {
  QmlScene scene(kSwitchScene);
  // `accepts` starts as false, so this tap is counted and `checked` stays false.
  scene.click(scene.centreOf("switch"));
  EXPECT_EQ(scene.root()->property("asked").toInt(), 1);
  EXPECT_TRUE(scene.root()->property("lastWanted").toBool());
  // 4 is the thumb's off position and 25 its on position, which gives the 21 of travel the drag
  // test reckons with.
  EXPECT_DOUBLE_EQ(scene.read("switch", "thumbLeft").toDouble(), 4);

  scene.root()->setProperty("accepts", true);
  // The switch is still off after the refusal, so it asks for on again, and this time the handler
  // assigns `checked`.
  scene.click(scene.centreOf("switch"));
  ASSERT_TRUE(waitForRest(scene, 25));
}

TEST(SwitchControl, ADragDecidesPastTheMiddleAndOnlyBeyondTheDragThreshold) {
  QmlScene scene(kSwitchScene);
  // Read from the platform's style hints, because the distance differs between platforms; the
  // drags below are built on it instead of on a fixed number.
  const int threshold = QGuiApplication::styleHints()->startDragDistance();
  const QPointF start = scene.centreOf("switch") - QPointF(10, 0);

  // Steps are relative to the point before and add up. This first one uses up the threshold
  // exactly, so only the steps after it count as thumb travel: 4.2 + 4.2 gives 8.4.
  const QPointF recognised(threshold, 0);

  // Moving less than the threshold is still a tap.
  scene.drag(start, {{threshold - 1.0, 0}});
  // The owner refuses, so the switch is still off when the next drag begins.
  EXPECT_EQ(scene.root()->property("asked").toInt(), 1);

  // 8.4 beyond the threshold is 0.4 of the 21 of travel: no question; the thumb springs back to off.
  scene.drag(start, {recognised, {4.2, 0}, {4.2, 0}});
  // Still 1: a recognised drag that falls short asks nothing, and its release is not taken for a
  // tap either.
  EXPECT_EQ(scene.root()->property("asked").toInt(), 1);
  ASSERT_TRUE(waitForRest(scene, 4));

  // 16 beyond it is past the middle: asked once for on. The owner refuses: the thumb returns to off.
  scene.drag(start, {recognised, {8, 0}, {8, 0}});
  EXPECT_EQ(scene.root()->property("asked").toInt(), 2);
  EXPECT_TRUE(scene.root()->property("lastWanted").toBool());
  // Read right after the release, before the thumb has sprung back: 4 + 16 puts it near 20, while
  // the middle is at 4 + 10.5 = 14.5. A thumb that jumped straight to off would read 4 here.
  EXPECT_GT(scene.read("switch", "thumbLeft").toDouble(), 14);
  ASSERT_TRUE(waitForRest(scene, 4));

  // An owner that takes the change keeps the thumb on.
  scene.root()->setProperty("accepts", true);
  // The same drag as before, from the same off state; only the owner's answer differs.
  scene.drag(start, {recognised, {8, 0}, {8, 0}});
  EXPECT_EQ(scene.root()->property("asked").toInt(), 3);
  ASSERT_TRUE(waitForRest(scene, 25));
}

TEST(SwitchControl, WithoutAnOwnerItIgnoresTapsAndDragsButKeepsFullOpacity) {
  QmlScene scene(R"(
import QtQuick
import Quorvane.Design
Item {
    property int asked: 0
    QvSwitch { objectName: "switch"; x: 100; y: 100; interactive: false; onRequested: parent.asked += 1 }
    QvSwitch { objectName: "disabled"; x: 200; y: 100; enabled: false }
}
)");
  scene.click(scene.centreOf("switch"));
  // 28 in all, which goes past the 10.5 of half the travel for any threshold below 17.5. With
  // `interactive` true this drag would therefore ask.
  scene.drag(scene.centreOf("switch") - QPointF(10, 0), {{12, 0}, {8, 0}, {8, 0}});
  EXPECT_EQ(scene.root()->property("asked").toInt(), 0);
  EXPECT_DOUBLE_EQ(scene.read("switch", "thumbLeft").toDouble(), 4);
  // The two ways of taking no input look different: `interactive: false` keeps full opacity,
  // `enabled: false` dims to 0.45.
  EXPECT_DOUBLE_EQ(scene.read("switch", "opacity").toDouble(), 1);
  EXPECT_DOUBLE_EQ(scene.read("disabled", "opacity").toDouble(), 0.45);
}

TEST(SwitchControl, TakesFocusAndAsksOnSpace) {
  QmlScene scene(kSwitchScene);
  auto* control = qobject_cast<QQuickItem*>(scene.find("switch"));
  // Focus is set from code because a click would itself add to `asked`.
  control->forceActiveFocus();
  scene.press(Qt::Key_Space);
  EXPECT_EQ(scene.root()->property("asked").toInt(), 1);
}

const QByteArray kSegmentedScene = R"(
import QtQuick
import Quorvane.Design
Item {
    property int asked: -1
    property int calls: 0
    SlidingSegmentedControl {
        objectName: "segments"
        x: 20; y: 20; width: 300
        labels: ["全部", "在线", "离线"]
        selectedIndex: 0
        onRequested: index => { parent.asked = index; parent.calls += 1 }
    }
}
)";

TEST(SegmentedControl, ReportsTapsButNeverSelectsByItself) {
  QmlScene scene(kSegmentedScene);
  auto* control = qobject_cast<QQuickItem*>(scene.find("segments"));
  // The labels share the width left after an inset of 3 on each side: (300 - 6) / 3 = 98.
  const double segment = (control->width() - 6) / 3;
  const auto at = [&](int index) {
    // The middle of a segment, in scene coordinates as click() takes them. For index 2 that is 3 +
    // 98 * 2.5 = 248 within the control.
    return control->mapToScene(QPointF(3 + segment * (index + 0.5), control->height() / 2));
  };

  scene.click(at(2));
  EXPECT_EQ(scene.root()->property("asked").toInt(), 2);
  // Gives an indicator that had started to move time to show it; without the wait the checks below
  // could pass before its first frame.
  QTest::qWait(50);
  EXPECT_EQ(control->property("selected").toInt(), 0);
  EXPECT_DOUBLE_EQ(control->property("indicatorLeft").toDouble(), 3);

  scene.click(at(0));  // the selected one
  // The one call is from the tap on index 2; a tap on the segment already selected makes no
  // request.
  EXPECT_EQ(scene.root()->property("calls").toInt(), 1);
}

TEST(SegmentedControl, IndicatorStretchesAcrossAndSettlesOnTheNewSegment) {
  QmlScene scene(kSegmentedScene);
  auto* control = qobject_cast<QQuickItem*>(scene.find("segments"));
  const double segment = (control->width() - 6) / 3;
  // Sets the index as an owner would after accepting a request; the control then animates towards
  // it.
  control->setProperty("selectedIndex", 2);
  double widest = 0;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        // The condition also does the measuring: each poll records the widest indicator so far,
        // since that width exists only during the move.
        widest = std::max(widest, control->property("indicatorWidth").toDouble());
        // Both edges must have arrived: left at 3 + 2 * 98 = 199 and width back to 98. Checking
        // the left edge alone would say nothing about the right one.
        return std::abs(control->property("indicatorLeft").toDouble() - (3 + 2 * segment)) < 1e-3 &&
               std::abs(control->property("indicatorWidth").toDouble() - segment) < 1e-3;
      },
      kPatienceMs));
  // The stiffer leading edge arrives first, so on the way the indicator is wider than a segment.
  EXPECT_GT(widest, 1.05 * segment);

  // `selectedIndex` is what the owner sets and `selected` the index in use, so with three labels 5
  // becomes 2.
  control->setProperty("selectedIndex", 5);  // clamped to the last
  EXPECT_EQ(control->property("selected").toInt(), 2);
}

TEST(ReducedMotion, ControlsTakeTheirStillForms) {
  // Declared before the scene so that it is in force while the scene loads and, as locals are
  // destroyed in reverse order, until the scene is gone.
  const ReducedMotion reduced;
  QmlScene scene(R"(
import QtQuick
import Quorvane.Design
Item {
    QvSwitch { objectName: "switch"; x: 20; y: 20 }
    SlidingSegmentedControl { objectName: "segments"; x: 20; y: 80; width: 300; labels: ["一", "二", "三"] }
    QvStreamGlassSurface { objectName: "glass"; x: 20; y: 140; width: 100; height: 40; radius: 999 }
    QvPulseDot { objectName: "dot"; x: 20; y: 200; active: true }
    QvPageStack { objectName: "stack"; x: 200; y: 200; width: 200; height: 120 }
    Component { id: page; Rectangle { color: "red" } }
    function pushPage() { return stack.push(page, {}, true) }
    QvPageStack { id: stack; width: 10; height: 10 }
}
)");
  scene.find("switch")->setProperty("checked", true);
  // Read with no wait in between: the thumb has to be at its end position as soon as `checked`
  // changes.
  EXPECT_DOUBLE_EQ(scene.read("switch", "thumbLeft").toDouble(), 25);

  auto* segments = scene.find("segments");
  segments->setProperty("selectedIndex", 2);
  const double segment = (qobject_cast<QQuickItem*>(segments)->width() - 6) / 3;
  EXPECT_DOUBLE_EQ(segments->property("indicatorLeft").toDouble(), 3 + 2 * segment);

  EXPECT_FALSE(scene.read("glass", "blurActive").toBool());
  // The dot is `active` and still must not pulse.
  EXPECT_FALSE(scene.read("dot", "pulsing").toBool());

  QVariant page;
  // An untyped QML function returns a QVariant, so the return argument must be one too; it holds
  // the page that was pushed.
  QMetaObject::invokeMethod(scene.root(), "pushPage", Q_RETURN_ARG(QVariant, page));
  auto* shown = qvariant_cast<QQuickItem*>(page);
  ASSERT_NE(shown, nullptr);
  // Opacity and scale are already final right after the push, so no entrance is under way.
  EXPECT_DOUBLE_EQ(shown->opacity(), 1);
  EXPECT_DOUBLE_EQ(shown->scale(), 1);
}

}  // namespace
}  // namespace quorvane::app::design
