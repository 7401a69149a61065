#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>
#include <memory>

#include "app/session/viewer_hud_state.h"
#include "app/session/viewer_session.h"
#include "engine_calls.h"

namespace quorvane::test {
namespace {

using app::ScreenOffOption;
using app::StreamConfig;
using app::ViewerHudState;
using app::ViewerSession;

QVariantMap liveStats() {
  return {{"connected", true}, {"statusText", "已连接"}, {"fps", 60}, {"rttMs", 12}};
}

QStringList cardTitles(const EngineDouble& engine) {
  QStringList titles;
  for (const auto& call : engine.callsOf("hudShowOrUpdateCard"))
    titles << call.arguments.toMap().value("title").toString();
  return titles;
}

// The HUD's rules over a live session on an engine that answers as the real one does.
class ViewerHudTest : public testing::Test {
 protected:
  void SetUp() override {
    session.setDeviceId(QStringLiteral("123456789"));
    session.setDisplayName(QStringLiteral("书房电脑"));
    session.setStreamConfig(StreamConfig{}.copyWith({.screenOff = ScreenOffOption::PrivacyCover}));
    session.start();
    engine.emitEvent(liveStats());
    hud.setSession(&session);
    engine.forgetCalls();
  }

  EngineDouble& engine = sessionEngine();
  ViewerSession session;
  ViewerHudState hud;
};

TEST_F(ViewerHudTest, HidesAfterThePointerLeavesUnlessPinned) {
  EXPECT_TRUE(hud.capsuleShown()) << "visible at start";
  EXPECT_FALSE(hud.hideTimerRunning()) << "until the pointer has been in and out once";

  hud.reveal(false);  // into the capsule
  hud.reveal(true);   // and out
  QTest::qWait(ViewerHudState::kAutoHideMs - 400);
  EXPECT_TRUE(hud.capsuleShown());
  QTest::qWait(600);
  EXPECT_FALSE(hud.capsuleShown());

  hud.reveal(false);  // the top edge
  EXPECT_TRUE(hud.capsuleShown());
  EXPECT_FALSE(hud.hideTimerRunning());

  hud.reveal(true);
  QTest::qWait(1000);
  hud.togglePin();  // while the countdown runs
  EXPECT_EQ(hud.pinLabel(), "取消固定");
  QTest::qWait(ViewerHudState::kAutoHideMs);
  EXPECT_TRUE(hud.capsuleShown()) << "pinned";

  hud.togglePin();
  EXPECT_EQ(hud.pinLabel(), "固定");
  EXPECT_TRUE(hud.hideTimerRunning()) << "a fresh countdown";
  QTest::qWait(ViewerHudState::kAutoHideMs - 400);
  EXPECT_TRUE(hud.capsuleShown());
  QTest::qWait(600);
  EXPECT_FALSE(hud.capsuleShown());

  engine.emitEvent({{"connected", false}, {"statusText", "网络中断"}});
  EXPECT_TRUE(hud.capsuleShown()) << "never hidden while not live";
}

TEST_F(ViewerHudTest, ButtonsShowTheSettingsInForceAndSendOnce) {
  EXPECT_EQ(hud.qualityLabel(), "1080p · 60Hz ▾");
  EXPECT_EQ(hud.screenOffLabel(), "隐私黑屏遮罩");
  EXPECT_FALSE(hud.screenOffAccent());
  EXPECT_EQ(hud.filesLabel(), "文件");
  EXPECT_FALSE(hud.filesAccent());

  hud.toggleScreenOff();
  EXPECT_EQ(hud.screenOffLabel(), "虚拟超级屏（物理熄屏）");
  EXPECT_TRUE(hud.screenOffAccent());
  hud.toggleScreenOff();
  EXPECT_EQ(hud.screenOffLabel(), "关闭");
  const auto updates = engine.callsOf("updateConfig");
  ASSERT_EQ(updates.size(), 2);
  EXPECT_EQ(updates[0].arguments.toMap().value("screenOff").toInt(), 3);
  EXPECT_EQ(updates[1].arguments.toMap().value("screenOff").toInt(), 0);
}

TEST_F(ViewerHudTest, KeyButtonsSendTheirCombinations) {
  struct Case {
    void (ViewerHudState::*press)();
    QStringList keys;
  };
  const Case cases[] = {
      {&ViewerHudState::sendWindowsKey, {"key 91 down", "key 91 up"}},
      {&ViewerHudState::sendTaskView, {"key 91 down", "key 9 down", "key 9 up", "key 91 up"}},
      {&ViewerHudState::sendAltTab, {"key 18 down", "key 9 down", "key 9 up", "key 18 up"}},
      {&ViewerHudState::sendCtrlAltDel,
       {"key 17 down", "key 18 down", "key 46 down", "key 46 up", "key 18 up", "key 17 up"}},
  };
  for (const Case& c : cases) {
    engine.forgetCalls();
    (hud.*c.press)();
    QTest::qWait(150);
    EXPECT_EQ(inputLines(engine), c.keys);
  }
  engine.forgetCalls();
  hud.requestKeyframe();
  EXPECT_EQ(engine.callsOf("requestKeyframe").size(), 1);
}

TEST_F(ViewerHudTest, DragHoverRedrawsOnlyOnAChange) {
  QSignalSpy redraws(&hud, &ViewerHudState::dragChanged);
  engine.emitEvent({{"type", "drag_hover"}, {"active", true}, {"fileCount", 1}, {"xNorm", 0.2}});
  engine.emitEvent({{"type", "drag_hover"}, {"active", true}, {"fileCount", 1}, {"xNorm", 0.7}});
  EXPECT_EQ(redraws.size(), 1);
  EXPECT_EQ(hud.dropTitle(), "松手传输到远程桌面");
  engine.emitEvent({{"type", "drag_hover"}, {"active", true}, {"fileCount", 3}});
  EXPECT_EQ(hud.dropTitle(), "松手传输 3 个项目到远程桌面");
  engine.emitEvent({{"type", "drag_drop"}, {"items", QVariantList{QVariantMap{{"relPath", "a.txt"}}}}});
  EXPECT_FALSE(hud.dragHover());
  EXPECT_EQ(hud.dragFileCount(), 0);
  EXPECT_EQ(redraws.size(), 3);
  EXPECT_TRUE(cardTitles(engine).isEmpty()) << "a drop without paths shows no card";
}

TEST_F(ViewerHudTest, AClipboardTextTooLongIsNotSentAndTheCardSaysSo) {
  struct Case {
    QString text;
    bool sent;
    const char* card;
  };
  const Case cases[] = {
      {QString(ViewerSession::kLongestClipboardBytes, u'a'), true, "已同步来自 书房电脑 的剪贴板"},
      {QString(ViewerSession::kLongestClipboardBytes + 1, u'a'), false, "剪贴板内容过长，未发送"},
      // Fewer characters than the limit, but more bytes.
      {QString(ViewerSession::kLongestClipboardBytes / 3 + 1, u'中'), false, "剪贴板内容过长，未发送"},
  };
  for (const Case& c : cases) {
    engine.forgetCalls();
    EXPECT_EQ(session.sendClipboard(c.text), c.sent);
    EXPECT_EQ(engine.callsOf("syncClipboardText").size(), c.sent ? 1 : 0);
    EXPECT_EQ(cardTitles(engine), QStringList{QString::fromUtf8(c.card)});
  }
}

}  // namespace
}  // namespace quorvane::test
