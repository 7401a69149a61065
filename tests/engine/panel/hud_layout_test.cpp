#include "engine/panel/hud_layout.h"

#include <gmock/gmock.h>

namespace quorvane::engine {
namespace {

/// Seven pixels a character, so that the widths can be worked out by hand.
double sevenEach(const QString& label) {
  return 7.0 * static_cast<double>(label.size());
}

HudCardModel card(std::function<void(HudCardModel&)> change = {}) {
  HudCardModel model{.id = "c", .title = "标题"};
  if (change) change(model);
  return model;
}

TEST(HudLayout, CardHeightsFollowWhatTheyShow) {
  const std::vector<HudActionModel> oneAction = {{.id = "x", .label = "取消"}};
  const std::pair<HudCardModel, double> cases[] = {
      {card(), 58},
      {card([](auto& c) {
         c.collapsed = true;
         c.subtitle = "s";
         c.progress = 0.5;
       }),
       44},
      {card([](auto& c) { c.subtitle = "副标题"; }), 76},
      {card([](auto& c) { c.progress = 0; }), 72},
      {card([](auto& c) {
         c.subtitle = "s";
         c.progress = 0.3;
       }),
       90},
      {card([&](auto& c) {
         c.subtitle = "s";
         c.progress = 0.3;
         c.actions = oneAction;
       }),
       122},
      {card([&](auto& c) { c.actions = oneAction; }), 90},
  };
  for (const auto& [model, height] : cases) EXPECT_EQ(HudLayout::cardHeight(model), height) << height;
}

TEST(HudLayout, StacksFromTheCornerUpOldestLowest) {
  const QRectF screen(0, 25, 1920, 1055);
  const auto single = HudLayout::layout({card()}, screen, sevenEach);
  EXPECT_EQ(single.window, QRectF(1920 - 16 - 340, 1080 - 16 - 58, 340, 58));

  const std::vector<HudActionModel> action = {{.id = "x", .label = "打开"}};
  const std::vector<HudCardModel> three = {card([](auto& c) { c.collapsed = true; }), card([&](auto& c) {
                                             c.subtitle = "s";
                                             c.progress = 1;
                                             c.actions = action;
                                           }),
                                           card()};
  const auto stacked = HudLayout::layout(three, screen, sevenEach);
  EXPECT_EQ(stacked.window.height(), 44 + 122 + 58 + 2 * 10);
  ASSERT_THAT(stacked.cards, testing::SizeIs(3));
  EXPECT_EQ(stacked.cards[0].frame, QRectF(0, 244 - 44, 340, 44)) << "the first card at the bottom";
  EXPECT_EQ(stacked.cards[1].frame, QRectF(0, 244 - 44 - 10 - 122, 340, 122));
  EXPECT_EQ(stacked.cards[2].frame, QRectF(0, 0, 340, 58));

  EXPECT_EQ(HudLayout::layout({card()}, QRectF(0, 0, 1280, 800), sevenEach).window.topLeft(),
            QPointF(924, 800 - 16 - 58))
      << "where the panel goes without a screen";
}

TEST(HudLayout, PlacesTheLinesOfACard) {
  const std::vector<HudActionModel> action = {{.id = "x", .label = "打开"}};
  for (const auto& actions : {std::vector<HudActionModel>{}, action}) {
    const HudCardModel model = card([&](auto& c) {
      c.subtitle = "s";
      c.progress = 1.7;
      c.actions = actions;
    });
    const HudCardLayout view =
        HudLayout::layoutCard(model, QRectF(0, 0, 340, HudLayout::cardHeight(model)), sevenEach);
    ASSERT_TRUE(view.progressBar && view.subtitle);
    EXPECT_EQ(view.progressBar->top(), 56) << "below the card's top edge";
    EXPECT_EQ(view.subtitle->top(), 32);
    EXPECT_EQ(view.title, QRectF(16, 10, 340 - 52, 18));
    EXPECT_EQ(view.closeButton, QRectF(310, 8, 20, 20));
  }
  const HudCardModel collapsed = card([](auto& c) { c.collapsed = true; });
  const HudCardLayout folded = HudLayout::layoutCard(collapsed, QRectF(0, 0, 340, 44), sevenEach);
  EXPECT_EQ(folded.title, QRectF(14, 6, 290, 32));
  EXPECT_FALSE(folded.subtitle || folded.progressBar);
}

TEST(HudLayout, ButtonsFitTheirLabelsWithinLimitsAndStopAtTheEdge) {
  HudCardModel model = card();
  for (int i = 0; i < 5; ++i) model.actions.push_back({.id = QString::number(i), .label = QString(20, 'W')});
  const HudCardLayout wide = HudLayout::layoutCard(model, QRectF(0, 0, 340, 90), sevenEach);
  // 20 characters ask for 140 + 16 + 8 and get 140; a third button would start at 312 and end at
  // 452, past 340 - 12.
  ASSERT_THAT(wide.buttons, testing::SizeIs(2));
  EXPECT_EQ(wide.buttons[0].frame, QRectF(16, 90 - 32, 140, 22));
  EXPECT_EQ(wide.buttons[1].frame, QRectF(164, 58, 140, 22));
  EXPECT_EQ(HudLayout::cardHeight(model), 90);

  model.actions = {{.id = "a", .label = "好"}, {.id = "b", .label = "重新连接主机"}};
  const HudCardLayout narrow = HudLayout::layoutCard(model, QRectF(0, 0, 340, 90), sevenEach);
  ASSERT_THAT(narrow.buttons, testing::SizeIs(2));
  EXPECT_EQ(narrow.buttons[0].frame.width(), 54) << "7 + 16 + 8 is raised to the least width";
  EXPECT_EQ(narrow.buttons[1].frame, QRectF(16 + 54 + 8, 58, 6 * 7 + 16 + 8, 22));
}

TEST(HudLayout, TheCardsRegionLeavesOutTheGapAndTheRoundedCorners) {
  // Two cards of 58, the upper one at the top, 10 between them.
  const auto panel = HudLayout::layout({card(), card()}, QRectF(0, 0, 1280, 800), sevenEach);
  const QRegion region = HudLayout::cardsRegion(panel);
  EXPECT_EQ(region.boundingRect(), QRect(0, 0, 340, 126));
  for (const QPoint inside :
       {QPoint(170, 29), QPoint(170, 97), QPoint(0, 29), QPoint(339, 97), QPoint(12, 0)})
    EXPECT_TRUE(region.contains(inside)) << inside.x() << "," << inside.y();
  for (const QPoint outside :
       {QPoint(170, 58), QPoint(170, 63), QPoint(0, 0), QPoint(2, 2), QPoint(337, 56), QPoint(2, 123)})
    EXPECT_FALSE(region.contains(outside)) << outside.x() << "," << outside.y();
  EXPECT_TRUE(HudLayout::cardsRegion({}).isEmpty());
}

TEST(HudLayout, AccentFollowsTheCategory) {
  EXPECT_EQ(HudLayout::accentColor("connection"), QColor::fromRgbF(0.18F, 0.80F, 0.44F));
  EXPECT_EQ(HudLayout::accentColor("tunnel"), QColor::fromRgbF(0.05F, 0.65F, 0.91F));
  EXPECT_FALSE(HudLayout::accentColor("").isValid());
  EXPECT_FALSE(HudLayout::accentColor("weather").isValid());
}

}  // namespace
}  // namespace quorvane::engine
