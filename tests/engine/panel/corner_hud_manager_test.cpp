#include "engine/panel/corner_hud_manager.h"

#include <gmock/gmock.h>

#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QPalette>
#include <QQuickItem>
#include <QTest>
#include <thread>

#include "engine/desktop/main_window.h"
#include "engine/panel/hud_layout.h"
#include "engine/panel/hud_panel_view.h"
#include "support/temp_folder.h"

namespace quorvane::engine {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

QVariantMap event(const QString& name, const QString& cardId, const QString& actionId = {}) {
  QVariantMap map{{"event", name}, {"cardId", cardId}};
  if (!actionId.isEmpty()) map.insert("actionId", actionId);
  return map;
}

class CornerPanel : public testing::Test {
 protected:
  CornerPanel() {
    manager_.onEvent = [this](const QVariantMap& map) { events_.push_back(map); };
  }

  void show(const QVariantMap& map) { manager_.showOrUpdateOnMain(map); }
  /// Ticks every quarter of a second until `seconds` have passed since the start.
  void tickUntil(double seconds) {
    while (now_ + 0.25 <= start_ + seconds + 1e-9) {
      now_ += 0.25;
      manager_.onTick();
    }
  }
  std::vector<QString> ids() const {
    std::vector<QString> list;
    for (const auto& card : manager_.cards()) list.push_back(card.id);
    return list;
  }
  const HudCardModel& cardOf(const QString& id) const {
    return *std::ranges::find(manager_.cards(), id, &HudCardModel::id);
  }

  const double start_ = 1'700'000'000;
  double now_ = start_;
  std::vector<std::pair<QString, QStringList>> launched_;
  std::vector<QVariantMap> events_;
  CornerHudManager manager_{[this] { return now_; },
                            [this](const QString& program, const QStringList& arguments) {
                              launched_.emplace_back(program, arguments);
                              return true;
                            }};
};

TEST_F(CornerPanel, ACardNeedsAnId) {
  show({{"id", ""}, {"title", "无名"}});
  show({{"id", 7}, {"title", "数字"}});
  EXPECT_THAT(manager_.cards(), IsEmpty());
  EXPECT_EQ(manager_.panel(), nullptr) << "no window for nothing";
}

TEST_F(CornerPanel, ReadsTheCardMapWithDefaults) {
  show({{"id", "a"},
        {"progress", "half"},
        {"autoDismissMs", 2500.9},
        {"collapsible", 1},
        {"actions", QVariantList{QVariantMap{{"id", "go"}, {"label", "前往"}}, QVariantMap{{"id", "nolabel"}},
                                 QVariantMap{{"id", "del"}, {"label", "删除"}, {"style", "danger"}}}}});
  const HudCardModel& card = cardOf("a");
  EXPECT_EQ(card.category, "network");
  EXPECT_EQ(card.progress, -1);
  EXPECT_EQ(card.autoDismissMs, 2500);
  EXPECT_FALSE(card.collapsible);
  EXPECT_THAT(card.actions, ElementsAre(HudActionModel{"go", "前往", "secondary"},
                                        HudActionModel{"del", "删除", "danger"}));
  show({{"id", "a"}, {"actions", QVariantList{QVariantMap{{"id", "go"}, {"label", "前往"}}, "text"}}});
  EXPECT_THAT(cardOf("a").actions, IsEmpty()) << "one element that is not a map spoils the list";
}

TEST_F(CornerPanel, UpdatesInPlaceAndEvictsTheFirstThatWouldExpire) {
  show({{"id", "a"}, {"title", "一"}});
  show({{"id", "b"}, {"autoDismissMs", 8000}});
  show({{"id", "a"}, {"title", "更新"}});
  EXPECT_THAT(ids(), ElementsAre("a", "b"));
  EXPECT_EQ(cardOf("a").title, "更新");
  show({{"id", "c"}});
  show({{"id", "d"}});
  EXPECT_THAT(ids(), ElementsAre("a", "c", "d"));
  show({{"id", "e"}});
  EXPECT_THAT(ids(), ElementsAre("c", "d", "e")) << "none would expire: the oldest goes";
  EXPECT_THAT(events_, ElementsAre(event("hud_dismissed", "b"), event("hud_dismissed", "a")));
}

TEST_F(CornerPanel, TimesOutAtTheFirstTickAfterItsTime) {
  show({{"id", "a"}, {"autoDismissMs", 2200}});
  tickUntil(2.0);
  EXPECT_THAT(ids(), ElementsAre("a"));
  tickUntil(2.25);
  EXPECT_THAT(ids(), IsEmpty());
  EXPECT_THAT(events_, ElementsAre(event("hud_dismissed", "a")));
  EXPECT_FALSE(manager_.panel()->isVisible());
}

TEST_F(CornerPanel, FoldsAfterFourQuietSecondsAndAnUpdateRestartsTheCount) {
  show({{"id", "a"}, {"collapsible", true}});
  tickUntil(3.0);
  show({{"id", "a"}, {"collapsible", true}, {"title", "进度"}});
  tickUntil(6.75);
  EXPECT_FALSE(cardOf("a").collapsed);
  tickUntil(7.0);
  EXPECT_TRUE(cardOf("a").collapsed);
  show({{"id", "a"}, {"collapsible", true}});
  EXPECT_TRUE(cardOf("a").collapsed) << "an update keeps it folded";
  manager_.onButtonClicked("a", "__toggle_collapse__");
  EXPECT_FALSE(cardOf("a").collapsed);
  tickUntil(10.75);
  EXPECT_FALSE(cardOf("a").collapsed);
  tickUntil(11.0);
  EXPECT_TRUE(cardOf("a").collapsed);
  show({{"id", "a"}});
  EXPECT_FALSE(cardOf("a").collapsed) << "no longer collapsible";
  EXPECT_THAT(events_, IsEmpty());
}

TEST_F(CornerPanel, ThePointerHoldsEveryCard) {
  show({{"id", "a"}, {"autoDismissMs", 2200}});
  manager_.setHovered(true);
  tickUntil(30);
  manager_.setHovered(false);
  EXPECT_THAT(ids(), ElementsAre("a"));
  tickUntil(32.0);
  EXPECT_THAT(ids(), ElementsAre("a"));
  tickUntil(32.25);
  EXPECT_THAT(ids(), IsEmpty()) << "2.2 s after the last tick under the pointer";
}

TEST_F(CornerPanel, ButtonsReportOrActOnTheirCard) {
  show({{"id", "a"}});
  show({{"id", "b"}});
  manager_.onButtonClicked("a", "retry");
  EXPECT_THAT(ids(), ElementsAre("a", "b"));
  manager_.onButtonClicked("a", "__close__");
  manager_.onButtonClicked("b", "__toggle_collapse__");
  EXPECT_TRUE(cardOf("b").collapsed);
  manager_.dismissOnMain("nothing");
  manager_.dismissOnMain("b");
  EXPECT_THAT(events_, ElementsAre(event("hud_action", "a", "retry"), event("hud_dismissed", "a"),
                                   event("hud_dismissed", "b")));
}

TEST_F(CornerPanel, CallsFromOtherThreadsLandOnTheMainThread) {
  std::thread([&] {
    manager_.showOrUpdate({{"id", "a"}});
    manager_.showOrUpdate({{"id", "b"}});
    manager_.dismiss("a");
  }).join();
  EXPECT_THAT(manager_.cards(), IsEmpty()) << "not at once";
  QCoreApplication::processEvents();
  EXPECT_THAT(ids(), ElementsAre("b"));
}

TEST_F(CornerPanel, AnswersForAnyPathButOpensAndRevealsOnlyWhatExists) {
  const test::TempFolder folder;
  const QString file = QString::fromStdString((folder.path() / "报告.txt").string());
  test::writeFile(folder.path() / "报告.txt", "x");
  const QString missing = QString::fromStdString((folder.path() / "gone.txt").string());
  EXPECT_FALSE(manager_.openFile(""));
  EXPECT_FALSE(manager_.revealInFolder(""));
  EXPECT_TRUE(manager_.openFile(missing));
  EXPECT_TRUE(manager_.revealInFolder(missing));
  EXPECT_TRUE(manager_.openFile(file));
  EXPECT_TRUE(manager_.revealInFolder(file));
  QCoreApplication::processEvents();
  const QString parent = QString::fromStdString(folder.path().string());
  EXPECT_THAT(launched_, ElementsAre(std::pair{QString("xdg-open"), QStringList{file}},
                                     std::pair{QString("xdg-open"), QStringList{parent}}));
}

/// The panel's picture, after the scene has been drawn.
QImage picture(CornerHudManager& manager) {
  QQuickView* window = manager.panel();
  QCoreApplication::processEvents();
  return window->grabWindow();
}

TEST_F(CornerPanel, DrawsEachCardWhereTheLayoutPutsIt) {
  for (const bool dark : {false, true}) {
    QPalette palette = QGuiApplication::palette();
    palette.setColor(QPalette::Window, dark ? QColor(40, 40, 40) : QColor(240, 240, 240));
    QGuiApplication::setPalette(palette);
    show({{"id", "a"},
          {"category", "connection"},
          {"title", "已连接到 办公室的电脑"},
          {"subtitle", "延迟 12 毫秒 · 局域网直连"}});
    show({{"id", "b"},
          {"category", "transfer"},
          {"title", "正在发送 季度报告（最终版）.pdf"},
          {"subtitle", "12.5 MB / 40 MB"},
          {"progress", 0.31},
          {"actions", QVariantList{QVariantMap{{"id", "cancel"}, {"label", "取消"}, {"style", "danger"}},
                                   QVariantMap{{"id", "open"}, {"label", "打开文件夹"}, {"style", "primary"}},
                                   QVariantMap{{"id", "later"}, {"label", "稍后提醒我"}}}}});
    show({{"id", "c"}, {"category", "clipboard"}, {"title", "剪贴板已同步"}, {"collapsible", true}});
    manager_.onButtonClicked("c", "__toggle_collapse__");
    const QImage image = picture(manager_);
    ASSERT_EQ(image.height(), 76 + 122 + 44 + 2 * 10);
    // The accent bar of the lowest card, 4 points from its left edge and 10 from its bottom.
    const QColor bar = image.pixelColor(5, image.height() - 20);
    EXPECT_EQ(bar.rgb(), HudLayout::accentColor("connection").rgb());
    if (const char* folder = std::getenv("QUORVANE_SCREENSHOTS"))
      image.save(QDir(folder).filePath(dark ? "corner_panel_dark.png" : "corner_panel_light.png"));
    for (const char* id : {"a", "b", "c"}) manager_.dismissOnMain(id);
  }
}

TEST_F(CornerPanel, TheWindowCoversOnlyItsCardsAndGoesWhenTheLastOneDoes) {
  show({{"id", "a"}, {"title", "已连接"}});
  show({{"id", "b"}, {"title", "剪贴板已同步"}});
  QQuickView& window = *manager_.panel();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  EXPECT_EQ(window.size(), QSize(340, 58 + 10 + 58));
  // Without a compositor the window's transparent pixels would show black: the gap and the corners
  // are cut out of it.
  EXPECT_EQ(window.mask(), HudLayout::cardsRegion(HudLayout::layout(
                               manager_.cards(), HudPanelView::visibleFrame(), HudPanelView::labelWidth)));
  EXPECT_FALSE(window.mask().contains(QPoint(170, 63)));
  EXPECT_FALSE(window.mask().contains(QPoint(0, 0)));
  EXPECT_TRUE(window.mask().contains(QPoint(170, 29)));

  manager_.dismissOnMain("b");
  EXPECT_EQ(window.mask().boundingRect(), QRect(0, 0, 340, 58));
  manager_.dismissOnMain("a");
  EXPECT_FALSE(window.isVisible());
}

TEST_F(CornerPanel, ComingBackFromTheTrayBringsThePanelOnlyWithItsCards) {
  show({{"id", "a"}, {"title", "已连接"}});
  QQuickView& window = *manager_.panel();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  desktop::hideAllWindows();
  desktop::restoreAllWindows();
  EXPECT_TRUE(window.isVisible()) << "its card is still there";

  // The last card goes while the app is in the tray: the panel stays away, and where its card was
  // takes no more input.
  desktop::hideAllWindows();
  manager_.dismissOnMain("a");
  EXPECT_TRUE(window.mask().isEmpty());
  desktop::restoreAllWindows();
  EXPECT_FALSE(window.isVisible());
  show({{"id", "b"}, {"title", "剪贴板已同步"}});
  EXPECT_TRUE(window.isVisible());
  EXPECT_FALSE(window.mask().isEmpty());
}

TEST_F(CornerPanel, TheWindowPassesClicksAndThePointerOnAndNeverTakesTheFocus) {
  show({{"id", "a"},
        {"title", "新的设备请求"},
        {"actions", QVariantList{QVariantMap{{"id", "allow"}, {"label", "允许"}}}}});
  QQuickView& window = *manager_.panel();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  EXPECT_TRUE(window.flags().testFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus));
  const QPoint button(16 + 27, 90 - 32 + 11);  // The middle of the one 54-point button.
  const QPoint close(310 + 10, 8 + 10);
  QTest::mouseMove(&window, button);
  QTest::mouseClick(&window, Qt::LeftButton, {}, button);
  QTest::mouseClick(&window, Qt::LeftButton, {}, close);
  EXPECT_TRUE(QTest::qWaitFor([&] { return events_.size() == 2; }));
  EXPECT_THAT(events_, ElementsAre(event("hud_action", "a", "allow"), event("hud_dismissed", "a")));

  show({{"id", "b"}, {"autoDismissMs", 1000}});
  QTest::mouseMove(manager_.panel(), QPoint(100, 20));
  QCoreApplication::processEvents();
  tickUntil(20);
  EXPECT_THAT(ids(), ElementsAre("b")) << "held while the pointer is over it";
}

}  // namespace
}  // namespace quorvane::engine
