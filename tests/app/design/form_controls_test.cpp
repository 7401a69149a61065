/*
 * Exercises the checkbox, the text field and the scroll bar, each in a small scene of its own.
 * Input arrives as clicks, key presses, input method events or a changed scroll position, and the
 * results are read back from the controls' properties and from what the scene's root recorded.
 */
#include <gtest/gtest.h>

#include <QInputMethodEvent>
#include <QTest>

#include "qml_scene.h"

namespace quorvane::app::design {
namespace {

constexpr int kPatienceMs = 20000;

// Sends one key click per character to the window, which passes it to the item with the focus, so
// the field must be focused first. toLatin1() gives 0 for a character outside Latin-1; Chinese
// text therefore goes through an input method event instead.
void type(QWindow& window, const QString& text) {
  for (const QChar character : text) QTest::keyClick(&window, character.toLatin1());
}

TEST(Checkbox, AsksForTheOppositeAndNeverChangesItself) {
  QmlScene scene(R"(
import QtQuick
import Quorvane.Design
Item {
    property int asked: 0
    property bool wanted: false
    QvCheckbox { objectName: "box"; x: 20; y: 20; onRequested: w => { parent.asked += 1; parent.wanted = w } }
}
)");
  EXPECT_DOUBLE_EQ(scene.read("box", "width").toDouble(), 30);  // 22 and a margin of 4 on each side
  // The centre is at 15, so this lands at 28: past the box, which ends at 4 + 22 = 26, and still
  // within the 30.
  scene.click(scene.centreOf("box") + QPointF(13, 13));         // inside the margin still counts
  EXPECT_EQ(scene.root()->property("asked").toInt(), 1);
  EXPECT_TRUE(scene.root()->property("wanted").toBool());
  // The scene's handler only records the request, so a checked box here would have changed itself.
  EXPECT_FALSE(scene.read("box", "checked").toBool());
}

TEST(TextField, TakesTypedAndComposedTextUpToItsLimitAndReportsEnter) {
  QmlScene scene(R"(
import QtQuick
import Quorvane.Design
Item {
    property string submitted: ""
    QvTextField { objectName: "field"; x: 20; y: 20; width: 300; hint: "昵称"; maxLength: 24; onSubmitted: t => parent.submitted = t }
}
)");
  auto* field = qobject_cast<QQuickItem*>(scene.find("field"));
  scene.click(scene.centreOf("field"));
  // An assertion, because without the focus the keys and the input method events below would not
  // reach the field.
  ASSERT_TRUE(field->property("focused").toBool());
  type(scene.window(), QStringLiteral("ab"));
  // An input method composes, then commits Chinese text.
  QInputMethodEvent composing(QStringLiteral("ni"), {});
  // The composed "ni" is only a preview. The commit that follows replaces it, so it must not
  // appear in the text.
  QCoreApplication::sendEvent(scene.window().focusObject(), &composing);
  QInputMethodEvent commit;
  commit.setCommitString(QStringLiteral("你好"));
  QCoreApplication::sendEvent(scene.window().focusObject(), &commit);
  EXPECT_EQ(field->property("text").toString(), QStringLiteral("ab你好"));

  // The field already holds 4 characters, so 20 of these 40 fit and the rest are dropped.
  type(scene.window(), QString(40, QLatin1Char('x')));
  EXPECT_EQ(field->property("text").toString().size(), 24);
  scene.press(Qt::Key_Return);
  EXPECT_EQ(scene.root()->property("submitted").toString().size(), 24);
}

TEST(ScrollBar, ShowsWhileScrollingWithTheViewportsShareAndFadesAfterwards) {
  QmlScene scene(R"(
import QtQuick
import Quorvane.Design
Item {
    Flickable {
        id: list
        objectName: "list"
        width: 300; height: 200
        contentHeight: 4000
        Rectangle { width: 300; height: 4000; color: "#ddd" }
    }
    QvScrollBar { objectName: "bar"; width: 300; height: 200; flickable: list }
}
)");
  auto* bar = scene.find("bar");
  EXPECT_FALSE(bar->property("shown").toBool());
  scene.find("list")->setProperty("contentY", 1900);
  EXPECT_TRUE(bar->property("shown").toBool());
  // 200 of 4000 would be 0.05, held at 0.1; halfway down the 3800 that scroll.
  EXPECT_DOUBLE_EQ(bar->property("thumbFraction").toDouble(), 0.1);
  EXPECT_DOUBLE_EQ(bar->property("positionFraction").toDouble(), 0.5);
  EXPECT_DOUBLE_EQ(bar->property("thumbHeight").toDouble(), 28);  // 0.1 of 188 is below the least
  // Nothing scrolls any more, so the bar has to hide by itself, some time after the last movement.
  EXPECT_TRUE(QTest::qWaitFor([&] { return !bar->property("shown").toBool(); }, kPatienceMs));
}

}  // namespace
}  // namespace quorvane::app::design
