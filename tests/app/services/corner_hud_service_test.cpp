/*
 * Drives the HUD service with a clock the test moves by hand and an engine double in place of the
 * panel. What the service shows is read back from the recorded "hudShowOrUpdateCard" calls; what a
 * user presses is played in as "hud_action" events, which the service must lead to the callback of
 * the card concerned. The double answers during the call itself, so results can be checked without
 * running an event loop.
 */
#include "app/services/corner_hud_service.h"

#include <gtest/gtest.h>

#include <QTest>

#include "app/services/engine_double/engine_double.h"

namespace quorvane::app {
namespace {

using test::EngineDouble;

class CornerHudTest : public testing::Test {
 protected:
  // hud_ is already built when SetUp runs, so the double has to be in place before its first call,
  // not before its construction.
  void SetUp() override { RemoteEngine::install(engine_, engine_); }

  [[nodiscard]] QList<QVariantMap> cardsSent() const {
    QList<QVariantMap> cards;
    for (const auto& call : engine_.callsOf("hudShowOrUpdateCard")) cards.append(call.arguments.toMap());
    return cards;
  }
  [[nodiscard]] QStringList actionIds(const QVariantMap& card) const {
    QStringList ids;
    for (const QVariant& action : card.value("actions").toList())
      ids.append(action.toMap().value("id").toString());
    return ids;
  }
  void press(const QString& cardId, const QString& actionId) {
    engine_.emitEvent({{"event", "hud_action"}, {"cardId", cardId}, {"actionId", actionId}});
  }

  EngineDouble engine_;
  qint64 nowMs_ = 1'000'000;
  CornerHudService hud_{RemoteEngine(), [this] { return nowMs_; }};
};

TEST_F(CornerHudTest, ThrottlesProgressPerCard) {
  (void)hud_.showTransferProgress("a.bin", "上传中", "7", 0.1);
  // Only 40 ms after its card was sent, transfer 7 gets no second one, while transfer 8 is counted
  // apart.
  nowMs_ += 40;
  (void)hud_.showTransferProgress("a.bin", "上传中", "7", 0.2);
  (void)hud_.showTransferProgress("b.bin", "下载中", "8", 0.5);
  // Now 120 ms after the last card sent for transfer 7: 1.3 goes out, cut to 1.0, and 0.9 in the
  // same millisecond does not, which makes three cards with that of transfer 8.
  nowMs_ += 80;
  (void)hud_.showTransferProgress("a.bin", "上传中", "7", 1.3);
  (void)hud_.showTransferProgress("a.bin", "上传中", "7", 0.9);
  const auto cards = cardsSent();
  ASSERT_EQ(cards.size(), 3);
  EXPECT_EQ(cards.at(0).value("id"), "transfer_7");
  EXPECT_EQ(cards.at(1).value("id"), "transfer_8") << "another transfer is not held back";
  EXPECT_EQ(cards.at(2).value("progress").toDouble(), 1.0);
  EXPECT_EQ(cards.at(0).value("category"), "transfer");

  (void)hud_.showTransferProgress("a", "t", "9", -0.2);
  EXPECT_EQ(cardsSent().last().value("progress").toDouble(), 0.0);
}

TEST_F(CornerHudTest, CardMapsAsThePanelReadsThem) {
  (void)hud_.showClipboardSynced("书房");
  // The whole map is compared, so a key added, dropped or renamed fails here too.
  const QVariantMap expected = {
      {"id", "clipboard_sync"}, {"category", "clipboard"},  {"title", "已同步来自 书房 的剪贴板"},
      {"subtitle", ""},         {"progress", -1.0},         {"autoDismissMs", 2200},
      {"collapsible", false},   {"actions", QVariantList{}}};
  EXPECT_EQ(cardsSent().at(0), expected);

  (void)hud_.showConnected("书房", "P2P 直连 · 12ms · 60fps", {}, {}, {});
  const QVariantMap connected = cardsSent().last();
  EXPECT_EQ(connected.value("title"), "书房 已连接");
  EXPECT_TRUE(connected.value("collapsible").toBool());
  // The buttons are there although the three callbacks passed were empty; a transfer card, further
  // down, leaves its cancel button out.
  EXPECT_EQ(actionIds(connected), (QStringList{"privacy", "mute", "disconnect"}));
  EXPECT_EQ(connected.value("actions").toList().at(2).toMap(),
            (QVariantMap{{"id", "disconnect"}, {"label", "断开"}, {"style", "danger"}}));

  (void)hud_.showTransferProgress("s", "t", "1", 0.5);
  EXPECT_TRUE(actionIds(cardsSent().last()).isEmpty()) << "no cancel without a handler";
  (void)hud_.showTransferDone("s", "完成", "2");
  EXPECT_TRUE(actionIds(cardsSent().last()).isEmpty());
  EXPECT_EQ(cardsSent().last().value("autoDismissMs"), 8000);
  (void)hud_.showTransferDone("s", "完成", "3", "/tmp/a.bin", 3000);
  EXPECT_EQ(actionIds(cardsSent().last()), (QStringList{"open_folder", "open_file"}));
  EXPECT_EQ(cardsSent().last().value("category"), "transfer_done");
}

TEST_F(CornerHudTest, RoutesPanelButtonsToTheCardsCallback) {
  QStringList happened;
  (void)hud_.showConnecting("书房", [&] { happened << "cancel"; });
  press("session_connection", "cancel");
  (void)hud_.showConnected(
      "书房", "detail", [&] { happened << "disconnect"; }, [&] { happened << "mute"; },
      [&] { happened << "privacy"; });
  // The connecting card had the same id, so its cancel must find nothing now. The two disconnect
  // presses, one with an empty card id, add a single entry.
  press("session_connection", "cancel");
  press("session_connection", "mute");
  press("session_connection", "privacy");
  press("", "disconnect");
  press("session_connection", "disconnect");
  EXPECT_EQ(happened, (QStringList{"cancel", "mute", "privacy", "disconnect"}))
      << "the connected card replaced the connecting card's callback";

  engine_.emitEvent({{"event", "hud_dismissed"}, {"cardId", "session_connection"}});
  press("session_connection", "disconnect");
  EXPECT_EQ(happened.size(), 4) << "a card that left has no callback";

  (void)hud_.showTransferProgress("s", "t", "5", 0.5);
  // No cancel handler was given, so this press does nothing: the one dismissal counted below is
  // that of transfer_6.
  press("transfer_5", "cancel");
  (void)hud_.showTransferDone("s", "t", "6", "/tmp/done.bin");
  press("transfer_6", "open_file");
  ASSERT_EQ(engine_.callsOf("hudOpenFile").size(), 1);
  EXPECT_EQ(engine_.callsOf("hudOpenFile").at(0).arguments.toMap().value("path"), "/tmp/done.bin");
  ASSERT_EQ(engine_.callsOf("hudDismissCard").size(), 1);
  EXPECT_EQ(engine_.callsOf("hudDismissCard").at(0).arguments.toMap().value("id"), "transfer_6");
  press("transfer_6", "open_file");
  EXPECT_EQ(engine_.callsOf("hudOpenFile").size(), 1) << "dismissing forgot the callback";
}

TEST_F(CornerHudTest, EmptyPathsAreRefusedWithoutACall) {
  EXPECT_FALSE(hud_.openFile("").result());
  EXPECT_FALSE(hud_.revealInFolder("").result());
  // Refused before the channel is reached, so nothing was recorded.
  EXPECT_TRUE(engine_.calls().isEmpty());
  EXPECT_TRUE(hud_.revealInFolder("/tmp").result());
}

}  // namespace
}  // namespace quorvane::app
