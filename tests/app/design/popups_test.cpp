/*
 * Drives toasts, dialogs and bottom sheets through one small QML scene, with real clicks, drags
 * and keys. The scene's functions open the popups, and the C++ side calls them by name, then
 * watches the returned items through guarded pointers that turn null once an item is destroyed.
 * Changes that take time are polled up to a limit, while those due at once are checked without
 * waiting. A new scene is built for each case, so counters and open popups do not carry over.
 */
#include <gtest/gtest.h>

#include <QTest>

#include "qml_scene.h"

namespace quorvane::app::design {
namespace {

// An upper limit, not a delay: the polls return as soon as their condition holds, so only a
// failing run spends all of it.
constexpr int kPatienceMs = 20000;

// lastResult starts as a string so that a dialog closed without a result, which leaves it
// undefined, differs from one whose closed signal never came.
const QByteArray kPopupScene = R"(
import QtQuick
import Quorvane.Design
Item {
    id: scene
    property int closings: 0
    property var lastResult: "unset"
    property var dialog: null
    Rectangle { id: content; anchors.fill: parent; color: "#336699" }
    QvOverlayHost { anchors.fill: parent; backdrop: content }
    Component {
        id: body
        Text { property var dialog: null; text: "确认删除这台设备？"; textFormat: Text.PlainText }
    }
    function toast(text, isError) { QvPopups.showQvSnackBar(text, isError) }
    function toastCount() { return QvPopups.currentToast ? 1 : 0 }
    function currentToast() { return QvPopups.currentToast }
    function openSheet(options) { return QvPopups.showQvBottomSheet(body, options) }
    function openDialog(dismissible) {
        dialog = QvPopups.showQvDialog(body, { barrierDismissible: dismissible })
        dialog.closed.connect(result => { closings += 1; lastResult = result })
    }
}
)";

// Null when no toast is up, which the cases use to see that the popups have let go of it.
QQuickItem* currentToast(QmlScene& scene) {
  QVariant toast;
  QMetaObject::invokeMethod(scene.root(), "currentToast", Q_RETURN_ARG(QVariant, toast));
  return qvariant_cast<QQuickItem*>(toast);
}

// Untyped parameters of a QML function are QVariants to the meta-object system, so the arguments
// must be passed as such for the call to match.
void showToast(QmlScene& scene, const QString& text, bool isError = false) {
  QMetaObject::invokeMethod(scene.root(), "toast", Q_ARG(QVariant, text), Q_ARG(QVariant, isError));
}

TEST(Toast, ANewerOneReplacesTheOldAtOnce) {
  QmlScene scene(kPopupScene, {640, 400});
  showToast(scene, QStringLiteral("已复制设备代码"));
  QPointer<QQuickItem> first = currentToast(scene);
  ASSERT_NE(first, nullptr);
  showToast(scene, QStringLiteral("连接失败"), true);
  // Deferred deletions wait for the event loop. Delivering them here, with no time passing, shows
  // that the first toast was dropped at once and did not play out an exit.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(first.isNull());
  QQuickItem* second = currentToast(scene);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->property("message").toString(), QStringLiteral("连接失败"));
  EXPECT_TRUE(second->property("isError").toBool());
}

TEST(Toast, LeavesByItselfAfterItsTime) {
  QmlScene scene(kPopupScene, {640, 400});
  showToast(scene, QStringLiteral("已保存"));
  QPointer<QQuickItem> toast = currentToast(scene);
  ASSERT_NE(toast, nullptr);
  // Both halves matter: the item itself is destroyed, and the scene no longer hands out a
  // reference to it.
  EXPECT_TRUE(QTest::qWaitFor([&] { return toast.isNull() && currentToast(scene) == nullptr; }, kPatienceMs));
}

TEST(Toast, FlungUpwardFastEnoughItLeavesOtherwiseItStays) {
  struct Case {
    double speed;  // logical pixels per second, negative upwards
    bool leaves;
  };
  // Moves of 16 ms; the threshold is an upward 80 px/s.
  for (const Case& c : {Case{-300, true}, Case{-40, false}, Case{300, false}}) {
    QmlScene scene(kPopupScene, {640, 400});
    showToast(scene, QStringLiteral("轻扫可关闭"));
    QPointer<QQuickItem> toast = currentToast(scene);
    ASSERT_NE(toast, nullptr);
    // The entry has to be over before the centre is measured, or the press could miss a toast
    // still on the move.
    ASSERT_TRUE(QTest::qWaitFor([&] { return toast->property("shown").toDouble() == 1; }, kPatienceMs));
    const QPointF centre = toast->mapToScene(QPointF(toast->width() / 2, toast->height() / 2));
    // Pixels for each 16 ms move, the default spacing of drag(): -300 px/s gives -4.8, -40 gives
    // -0.64.
    const double step = c.speed * 0.016;
    std::vector<QPointF> steps(12, QPointF(0, step));
    // This step alone runs at 12 / 0.016 = 750 px/s, so the -40 case stays only if the eleven
    // slower moves after it decide the speed at release.
    steps.front() = QPointF(0, c.speed < 0 ? -12 : 12);  // past the drag threshold
    scene.drag(centre, steps);
    if (c.leaves) {
      EXPECT_TRUE(toast->property("dismissing").toBool()) << c.speed;
      EXPECT_TRUE(QTest::qWaitFor([&] { return toast.isNull(); }, kPatienceMs)) << c.speed;
    } else {
      // Read right after the drag, since a toast that stays still leaves later when its time is
      // up.
      EXPECT_FALSE(toast->property("dismissing").toBool()) << c.speed;
    }
  }
}

TEST(Toast, ATapDismissesAndUnderReducedMotionItVanishesWithoutItsExit) {
  // Declared before the scene, so it is destroyed after it and covers the scene's whole life.
  const ReducedMotion reduced;
  QmlScene scene(kPopupScene, {640, 400});
  showToast(scene, QStringLiteral("点击关闭"));
  QPointer<QQuickItem> toast = currentToast(scene);
  ASSERT_NE(toast, nullptr);
  scene.click(toast->mapToScene(QPointF(toast->width() / 2, toast->height() / 2)));
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(toast.isNull());
  EXPECT_EQ(currentToast(scene), nullptr);
}

TEST(Dialog, BarrierAndEscapeCloseItOnlyWhenAllowed) {
  for (const bool dismissible : {false, true}) {
    QmlScene scene(kPopupScene, {640, 400});
    QMetaObject::invokeMethod(scene.root(), "openDialog", Q_ARG(QVariant, dismissible));
    QPointer<QObject> dialog = qvariant_cast<QObject*>(scene.root()->property("dialog"));
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog->property("shown").toDouble() == 1; }, kPatienceMs));

    scene.click({10, 10});  // the barrier, far from the panel
    if (!dismissible) {
      // That nothing happens cannot be polled for, so a fixed wait gives a wrong closing time to
      // show.
      QTest::qWait(300);
      EXPECT_FALSE(dialog.isNull());
      scene.press(Qt::Key_Escape);
      QTest::qWait(300);
      EXPECT_FALSE(dialog.isNull());
      EXPECT_EQ(scene.root()->property("closings").toInt(), 0);
      continue;
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog.isNull(); }, kPatienceMs));
    EXPECT_EQ(scene.root()->property("closings").toInt(), 1);
    // Closing by the barrier passes no result: undefined in QML arrives here as an invalid
    // QVariant, replacing the initial string.
    EXPECT_FALSE(scene.root()->property("lastResult").isValid());

    QMetaObject::invokeMethod(scene.root(), "openDialog", Q_ARG(QVariant, true));
    dialog = qvariant_cast<QObject*>(scene.root()->property("dialog"));
    // Sent without waiting for the entry to finish, so Escape has to work on a dialog that is
    // still appearing.
    scene.press(Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog.isNull(); }, kPatienceMs));
    EXPECT_EQ(scene.root()->property("closings").toInt(), 2);
  }
}

TEST(Dialog, ContentClosesItWithAResultAndReducedMotionShowsItAtOnce) {
  const ReducedMotion reduced;
  QmlScene scene(kPopupScene, {640, 400});
  QMetaObject::invokeMethod(scene.root(), "openDialog", Q_ARG(QVariant, true));
  QPointer<QObject> dialog = qvariant_cast<QObject*>(scene.root()->property("dialog"));
  ASSERT_NE(dialog, nullptr);
  // Read with no wait after opening: under reduced motion the entry has no frames in between.
  EXPECT_DOUBLE_EQ(dialog->property("shown").toDouble(), 1);
  QMetaObject::invokeMethod(dialog, "close", Q_ARG(QVariant, QStringLiteral("deleted")));
  // No event loop runs after close(), so the signal carrying the result must be emitted within the
  // call.
  EXPECT_EQ(scene.root()->property("lastResult").toString(), QStringLiteral("deleted"));
}

TEST(Sheet, ASheetOfItsOwnLookGetsItsCornersTopEdgeAndATabletOnlyWidthCap) {
  // The cap of 540 holds only on a tablet here. In the 560 wide window this sheet therefore takes
  // the full 560, where one without options still stops at 540.
  const QVariantMap own{
      {"radius", 20}, {"edgeColor", QColor(Qt::red)}, {"maxWidth", 540}, {"capOnTabletOnly", true}};
  struct Case {
    QVariantMap options;
    QSize window;
    double width;
  };
  // 900 wide is a tablet; 560 is not.
  for (const auto& [options, window, width] : {Case{{}, {900, 620}, 540}, Case{{}, {560, 800}, 540},
                                               Case{own, {900, 620}, 540}, Case{own, {560, 800}, 560}}) {
    SCOPED_TRACE(window.width());
    QmlScene scene(kPopupScene, window);
    QVariant opened;
    QMetaObject::invokeMethod(scene.root(), "openSheet", Q_RETURN_ARG(QVariant, opened),
                              Q_ARG(QVariant, options));
    auto* frame = qvariant_cast<QQuickItem*>(opened);
    ASSERT_NE(frame, nullptr);
    auto* panel = frame->findChild<QQuickItem*>(QStringLiteral("sheetPanel"));
    auto* edge = frame->findChild<QQuickItem*>(QStringLiteral("sheetTopEdge"));
    ASSERT_TRUE(panel != nullptr && edge != nullptr);
    EXPECT_EQ(panel->width(), width);
    EXPECT_EQ(frame->property("radius").toDouble(), options.isEmpty() ? 28.0 : 20.0);
    EXPECT_EQ(edge->isVisible(), !options.isEmpty())
        << "only a sheet given an edge colour has the strong top edge";
  }
}

}  // namespace
}  // namespace quorvane::app::design
