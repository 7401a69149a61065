#include "manage_scene.h"

namespace quorvane::test {
namespace {

class PageLayout : public ManageTest {
 protected:
  [[nodiscard]] QRectF cell(const char* name) {
    QQuickItem* found = item(name);
    if (found == nullptr) return {};
    return found->mapRectToItem(item("grid"), QRectF(0, 0, found->width(), found->height()));
  }
};

TEST_F(PageLayout, GridRowsTakeTheirTallestCardAndKeepTheirCellWidths) {
  showScreen(
      "DesktopEqualHeightGrid { objectName: 'grid'; width: 560; columns: 3; spacing: 16\n"
      "  Repeater { model: 5\n"
      "    Item { required property int index; objectName: 'cell' + index\n"
      "           implicitHeight: index === 1 ? 120 : 60 + index } }\n"
      "  Item { objectName: 'hidden'; visible: false; implicitHeight: 500 } }");
  QTest::qWait(50);
  const double width = (560 - 2 * 16) / 3.0;
  EXPECT_EQ(cell("cell0"), QRectF(0, 0, width, 120));
  EXPECT_EQ(cell("cell2"), QRectF(2 * (width + 16), 0, width, 120));
  // The second row holds two cards and an empty cell; its cards are as wide as the first row's.
  EXPECT_EQ(cell("cell3"), QRectF(0, 136, width, 64));
  EXPECT_EQ(cell("cell4"), QRectF(width + 16, 136, width, 64));
  QQuickItem* grid = item("grid");
  EXPECT_EQ(grid->height(), 136 + 64);

  // A card that grows later makes its row grow, and the rows below move down.
  item("cell4")->setImplicitHeight(90);
  QTest::qWait(50);
  EXPECT_EQ(cell("cell3"), QRectF(0, 136, width, 90));
  EXPECT_EQ(grid->height(), 136 + 90);

  // No column count below one: the cards stand one under another at the full width.
  for (const int columns : {0, -2}) {
    grid->setProperty("columns", columns);
    QTest::qWait(50);
    EXPECT_EQ(cell("cell1"), QRectF(0, 60 + 16, 560, 120)) << columns;
  }
}

// Cards as the account devices are built: a column whose picture is sized from the card's width, so
// the content is only measured when the window polishes it, just before the frame is drawn.
TEST_F(PageLayout, ACardWhoseContentGrowsAfterItIsPlacedStretchesItsRowInTheSameFrame) {
  showScreen(
      "DesktopEqualHeightGrid { objectName: 'grid'; width: 560; columns: 2; spacing: 16\n"
      "  Repeater { model: 3\n"
      "    Item { id: card; required property int index; objectName: 'card' + index\n"
      "           property real later: 0\n"
      "           implicitHeight: body.implicitHeight + 24\n"
      "      Column { id: body; objectName: 'body' + card.index; x: 12; y: 12; width: card.width - 24; "
      "spacing: 8\n"
      "        Item { width: parent.width; height: width * 9 / 16 }\n"
      "        Item { objectName: 'picture' + card.index; width: parent.width; height: card.later }\n"
      "        Item { width: parent.width; height: 34 } } } } }");
  const double width = (560 - 16) / 2.0;
  const double picture = (width - 24) * 9 / 16;
  const auto fits = [&](const char* card, const char* body) {
    const QQuickItem* column = item(body);
    return column->y() + column->height() <= item(card)->height();
  };
  // The first frame already shows the cards at their content's height, not one turn later (the
  // column leaves out the empty picture and its spacing).
  (void)window.grabWindow();
  EXPECT_EQ(cell("card0"), QRectF(0, 0, width, picture + 8 + 34 + 24));
  EXPECT_EQ(cell("card1").height(), cell("card0").height());
  EXPECT_TRUE(fits("card0", "body0"));

  // A picture whose size arrives after the card is placed: its row grows at once, both cards
  // alike, the content stays inside and the next row moves down.
  item("card1")->setProperty("later", 90);
  (void)window.grabWindow();
  const double grown = picture + 90 + 16 + 34 + 24;
  EXPECT_EQ(cell("card0"), QRectF(0, 0, width, grown));
  EXPECT_EQ(cell("card1"), QRectF(width + 16, 0, width, grown));
  EXPECT_TRUE(fits("card1", "body1"));
  EXPECT_EQ(cell("card2").y(), grown + 16);
  EXPECT_EQ(item("grid")->height(), grown + 16 + cell("card2").height());
}

TEST_F(PageLayout, AnEmptyGridTakesNoRoom) {
  showScreen(
      "DesktopEqualHeightGrid { objectName: 'grid'; width: 560; columns: 3; Repeater { model: 0; Item {} } "
      "}");
  QTest::qWait(50);
  EXPECT_EQ(root->findChild<QQuickItem*>(QStringLiteral("grid"))->height(), 0);
}

TEST_F(PageLayout, ThePageIsCentredAtMostItsWidthAndScrollsOnlyWhenLonger) {
  showScreen(
      "DesktopPageContainer { objectName: 'page'; anchors.fill: parent\n"
      "  Rectangle { id: body; objectName: 'body'; width: parent.width; height: 300 } }",
      {1400, 760});
  QQuickItem* body = item("body");
  ASSERT_NE(body, nullptr);
  auto* scroller = root->findChild<QQuickItem*>(QStringLiteral("pageScroller"));
  ASSERT_NE(scroller, nullptr);
  EXPECT_EQ(body->width(), 1240);
  EXPECT_EQ(body->mapToItem(root, QPointF(0, 0)), QPointF((1400 - 1240) / 2.0, 24));
  resize({900, 620});
  QTest::qWait(30);
  EXPECT_EQ(body->width(), 900 - 48);
  EXPECT_EQ(body->mapToItem(root, QPointF(0, 0)).x(), 24);

  // Shorter than the window: a drag moves nothing.
  const auto drag = [&] {
    QPoint at(450, 500);
    QTest::mousePress(&window, Qt::LeftButton, {}, at);
    for (int i = 0; i < 12; ++i) {
      at.ry() -= 30;
      QTest::mouseMove(&window, at, 10);
    }
    QTest::mouseRelease(&window, Qt::LeftButton, {}, at, 10);
    QTest::qWait(1500);
  };
  drag();
  EXPECT_EQ(scroller->property("contentY").toDouble(), 0);
  // Longer: it scrolls, and stops at the end without overshooting.
  body->setHeight(2000);
  QTest::qWait(30);
  for (int i = 0; i < 6; ++i) drag();
  EXPECT_EQ(scroller->property("contentY").toDouble(), 2000 + 48 - 620);
}

}  // namespace
}  // namespace quorvane::test
