/*
 * Checks where the keyboard focus goes and when its ring is visible. The first test compares focus
 * moved by Tab with focus set from code, over a column of controls. The second opens a dialog
 * above a screen with focusable controls of its own and walks round inside it until Escape closes
 * it. The key presses depend on their order, because each starts from the focus the one before it
 * left.
 */
#include <gtest/gtest.h>

#include <QPointer>
#include <QTest>

#include "app/design/app_theme.h"
#include "app/design/keyboard_focus.h"
#include "qml_scene.h"

namespace quorvane::app::design {
namespace {

// Waits end as soon as their condition holds; this only bounds a failing one.
constexpr int kPatienceMs = 20000;

// The order in the column is the Tab order, and the test's list of names repeats it. The plain
// card stands last, so Tab would land on it after tapScale if it took focus.
const QByteArray kControls = R"(
import QtQuick
import Quorvane.Design
Rectangle {
    color: AppTheme.colors.background
    Column {
        x: 20; y: 20; spacing: 14
        QvCard { objectName: "card"; interactive: true; width: 200; height: 50; accessibleName: "卡片" }
        QvListTile { objectName: "tile"; interactive: true; width: 200; title: "列表行" }
        QvPressable { objectName: "pressable"; interactive: true; width: 120; height: 32; accessibleName: "按钮"
            Rectangle { anchors.fill: parent; radius: 10; color: AppTheme.colors.fill } }
        TapScale { objectName: "tapScale"; interactive: true; width: 32; height: 32; accessibleName: "切换"
            Rectangle { anchors.fill: parent; radius: 10; color: AppTheme.colors.fill } }
        QvCard { objectName: "plainCard"; width: 200; height: 30 }
    }
}
)";

/// Whether the control shows its focus ring.
bool ringShown(QmlScene& scene, const char* control) {
  // Controls show the ring in one of two ways: through a QvKeyboardFocus object of their own or
  // through a child item named qvFocusRing. Only direct children are searched, so a control nested
  // inside cannot answer for this one.
  auto* item = qobject_cast<QQuickItem*>(scene.find(control));
  auto* keyboard = item->findChild<QvKeyboardFocus*>(QString(), Qt::FindDirectChildrenOnly);
  if (keyboard == nullptr) {
    // The ring is an item of its own, inside the control.
    for (QQuickItem* child : item->childItems()) {
      if (child->objectName() == QLatin1String("qvFocusRing")) return child->isVisible();
    }
    // ADD_FAILURE records the failure without stopping the test. It is needed because the false
    // returned below would otherwise satisfy a check that expects no ring.
    ADD_FAILURE() << control << " has no focus ring";
    return false;
  }
  return keyboard->shown();
}

TEST(FocusRing, ShowsWhereTabPutsTheFocusAndNeverAfterFocusSetByTheScreen) {
  QmlScene scene(kControls, {260, 300});
  const char* const controls[] = {"card", "tile", "pressable", "tapScale"};
  for (const char* control : controls) {
    // Called without an argument, forceActiveFocus() gives Qt::OtherFocusReason, while a Tab press
    // gives Qt::TabFocusReason. That difference is what the ring depends on.
    qobject_cast<QQuickItem*>(scene.find(control))->forceActiveFocus();
    EXPECT_FALSE(ringShown(scene, control)) << control;
  }
  // Tab walks the four focusable controls; only the focused one shows its ring, and the
  // non-interactive card is never reached.
  qobject_cast<QQuickItem*>(scene.find("tapScale"))->forceActiveFocus();
  for (const char* control : controls) {
    // The focus starts on tapScale, the last stop, so the first Tab wraps round to the card and
    // the loop then meets the controls in list order.
    scene.press(Qt::Key_Tab);
    // `other == control` compares pointers, which works because both come from the same array.
    for (const char* other : controls)
      EXPECT_EQ(ringShown(scene, other), other == control) << control << other;
  }
  // Focus is on tapScale after the loop, so going backwards leads to pressable; a ring is due in
  // this direction too.
  QTest::keyClick(&scene.window(), Qt::Key_Tab, Qt::ShiftModifier);
  EXPECT_TRUE(ringShown(scene, "pressable"));
  EXPECT_FALSE(ringShown(scene, "tapScale"));

  // The card's own outline becomes the 1.5-wide primary stroke; the others draw a ring of it.
  scene.press(Qt::Key_Tab);
  // From pressable the first Tab reaches tapScale and the second wraps to the card.
  scene.press(Qt::Key_Tab);
  ASSERT_TRUE(ringShown(scene, "card"));
  QQuickItem* ring = nullptr;
  // Pressable does not have the focus now, but its ring item exists while hidden and its border
  // can still be read.
  for (QQuickItem* child : qobject_cast<QQuickItem*>(scene.find("pressable"))->childItems()) {
    if (child->objectName() == QLatin1String("qvFocusRing")) ring = child;
  }
  ASSERT_NE(ring, nullptr);
  EXPECT_EQ(ring->property("borderColor").value<QColor>(), AppTheme::instance().colors().primary);
  EXPECT_DOUBLE_EQ(ring->property("borderWidth").toDouble(), 1.5);

  // Setting the focus from code again hides it.
  qobject_cast<QQuickItem*>(scene.find("tile"))->forceActiveFocus();
  // The card loses its ring with the focus, and the tile gains the focus without a ring.
  EXPECT_FALSE(ringShown(scene, "card"));
  EXPECT_FALSE(ringShown(scene, "tile"));
}

// The screen has a focusable control at its top and another further down, to show a focus that
// escapes the dialog. The body has three reachable stops and an invisible one that Tab must skip.
const QByteArray kDialogScene = R"(
import QtQuick
import Quorvane.Design
Item {
    property var dialog: null
    Rectangle { id: content; anchors.fill: parent; color: "#336699"
        QvPressable { objectName: "outsideBefore"; interactive: true; width: 40; height: 30 }
        QvPressable { objectName: "outsideAfter"; interactive: true; y: 300; width: 40; height: 30 }
    }
    QvOverlayHost { anchors.fill: parent; backdrop: content }
    Component {
        id: body
        Column {
            property var dialog: null
            spacing: 8
            QvPressable { objectName: "first"; interactive: true; width: 120; height: 30 }
            QvTextField { objectName: "field"; width: 200; hint: "设备备注名" }
            QvPressable { objectName: "second"; interactive: true; width: 120; height: 30 }
            QvPressable { objectName: "hidden"; interactive: true; visible: false; width: 120; height: 30 }
        }
    }
    function open() { dialog = QvPopups.showQvDialog(body, {}) }
}
)";

TEST(Dialog, TabAndShiftTabStayInsideUntilItCloses) {
  QmlScene scene(kDialogScene, {640, 400});
  auto* before = qobject_cast<QQuickItem*>(scene.find("outsideBefore"));
  before->forceActiveFocus();
  QMetaObject::invokeMethod(scene.root(), "open");
  // A QPointer turns null when its object is destroyed, which is how the test later sees that the
  // dialog is gone.
  QPointer<QObject> dialog = qvariant_cast<QObject*>(scene.root()->property("dialog"));
  ASSERT_NE(dialog, nullptr);
  // Keys are sent only after the dialog has opened fully.
  ASSERT_TRUE(QTest::qWaitFor([&] { return dialog->property("shown").toDouble() == 1; }, kPatienceMs));

  const auto focused = [&] {
    // The named control that holds the focus, or holds the item that has it.
    QQuickItem* item = scene.window().activeFocusItem();
    while (item != nullptr && item->objectName().isEmpty()) item = item->parentItem();
    // Empty when neither the focused item nor an ancestor has a name.
    return item != nullptr ? item->objectName() : QString();
  };
  QStringList forward;
  // Four presses for three stops: the fourth shows the wrap from the last back to the first.
  for (int i = 0; i < 4; ++i) {
    scene.press(Qt::Key_Tab);
    forward.append(focused());
  }
  EXPECT_EQ(forward.join(u' ').toStdString(), "first field second first");
  QStringList backward;
  // Starts on "first", where the loop above ended, so the first step back wraps to "second".
  for (int i = 0; i < 3; ++i) {
    QTest::keyClick(&scene.window(), Qt::Key_Tab, Qt::ShiftModifier);
    backward.append(focused());
  }
  EXPECT_EQ(backward.join(u' ').toStdString(), "second field first");
  // Shift+Tab can also arrive as Key_Backtab, depending on the platform, so the dialog has to hold
  // the focus for that key as well.
  QTest::keyClick(&scene.window(), Qt::Key_Backtab, Qt::ShiftModifier);
  EXPECT_EQ(focused(), QStringLiteral("second"));

  // Closed, the focus goes back where it was and Tab reaches the screen again.
  scene.press(Qt::Key_Escape);
  // Waits for the dialog object to be destroyed, not merely hidden.
  ASSERT_TRUE(QTest::qWaitFor([&] { return dialog.isNull(); }, kPatienceMs));
  EXPECT_EQ(focused(), QStringLiteral("outsideBefore"));
  scene.press(Qt::Key_Tab);
  EXPECT_EQ(focused(), QStringLiteral("outsideAfter"));
}

}  // namespace
}  // namespace quorvane::app::design
