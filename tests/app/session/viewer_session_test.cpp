/*
 * Checks the viewer session's state without a screen: the test calls it as the screen would, and
 * an engine double records its calls and sends statistics events. Events move the session between
 * connecting, error and live, and the tests read the outcome from its capsule, status line, veil
 * and corner card. Properties are set before start(), and the event loop is run where a call's
 * effect on the engine comes later. The recorded calls add up until a test forgets them, so exact
 * counts depend on where that happens.
 */
#include "app/session/viewer_session.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>
#include <memory>

#include "app/services/auth_service.h"
#include "app/services/local_store.h"
#include "app/services/remote_engine.h"
#include "app/session/session_services.h"
#include "engine_calls.h"

namespace quorvane::test {
namespace {

using app::ViewerSession;

// The text shown for a first attempt and again after a retry, so both are compared with the same
// constant.
const QString kConnecting = QStringLiteral("正在建立 E2EE 直连…");

// Each call makes one statistics event; only the round trip and the kind of route vary, as these
// drive the history, the metrics and the route notice.
QVariantMap liveStats(int rttMs = 12, bool relay = false) {
  return {{"connected", true}, {"statusText", "已连接"}, {"fps", 60},         {"rttMs", rttMs},
          {"isRelay", relay},  {"videoWidth", 1600},     {"videoHeight", 900}};
}

// One session screen's life over an engine that answers as the real one does, without motion so
// that leaving needs no waiting.
class ViewerSessionTest : public testing::Test {
 protected:
  // Leaves the session set up but not started, so that a test can still change the device code or
  // the engine's answers first.
  void SetUp() override {
    session = std::make_unique<ViewerSession>();
    session->setReducedMotion(true);
    session->setDeviceId(QStringLiteral("123 456 789"));
    session->setProperty("password", QStringLiteral("secret"));
    session->setDisplayName(QStringLiteral("书房电脑"));
    session->setAutoConnect(true);
  }

  // Lets the event loop run once, so that work left for it, such as the connect after start(), is
  // done before calls are counted.
  void settle() { QTest::qWait(0); }

  // Counts the calls since they were last forgotten, not since the test began.
  [[nodiscard]] int callsOf(const char* method) const {
    return static_cast<int>(engine.callsOf(QString::fromLatin1(method)).size());
  }

  EngineDouble& engine = sessionEngine();
  std::unique_ptr<ViewerSession> session;
};

TEST_F(ViewerSessionTest, ConnectsWithTheCodeWithoutBlanks) {
  session->start();
  settle();
  const auto calls = engine.callsOf("connectP2p");
  ASSERT_EQ(calls.size(), 1);
  EXPECT_EQ(calls[0].arguments.toMap().value("deviceId"), "123456789");
  EXPECT_EQ(calls[0].arguments.toMap().value("password"), "secret");
  EXPECT_EQ(session->capsuleMode(), ViewerSession::Connecting);
  EXPECT_EQ(session->statusLine(), kConnecting);
  EXPECT_EQ(engine.callsOf("hudShowOrUpdateCard").size(), 1);
}

TEST_F(ViewerSessionTest, FailedPairingShowsTheErrorAndRetryConnectsAgain) {
  session->start();
  settle();
  engine.emitEvent({{"connected", false}, {"statusText", "连接中…"}});
  EXPECT_EQ(session->capsuleMode(), ViewerSession::Connecting);
  // The failed flag makes the difference: the event before it was also not connected, yet left the
  // session connecting.
  engine.emitEvent({{"connected", false}, {"statusText", "设备密码错误"}, {"failed", true}});
  EXPECT_EQ(session->capsuleMode(), ViewerSession::Error);
  EXPECT_EQ(session->statusLine(), "设备密码错误");
  EXPECT_TRUE(session->hasError());

  session->retry();
  settle();
  EXPECT_EQ(callsOf("connectP2p"), 2);
  EXPECT_EQ(session->capsuleMode(), ViewerSession::Connecting);
  EXPECT_EQ(session->statusLine(), kConnecting);

  engine.emitEvent(liveStats());
  EXPECT_EQ(session->capsuleMode(), ViewerSession::LiveCompact);
  // Built from the event's fields: isRelay false gives P2P, then rttMs 12 and fps 60.
  EXPECT_EQ(session->metricsLine(), "P2P · 12ms · 60 FPS");
  EXPECT_TRUE(session->live());
}

// The corner card follows the session: a failed attempt removes "正在连接…" (the screen names the
// failure), a retry brings it back, a lost link shows no card until the session is live again, and
// leaving removes the card.
TEST_F(ViewerSessionTest, TheCornerCardFollowsTheSession) {
  // Reads the card calls and then forgets them, so each expectation covers only the steps since
  // the one before it.
  const auto cardsSent = [&] {
    QStringList cards;
    for (const auto& call : engine.callsOf("hudShowOrUpdateCard")) {
      const QVariantMap card = call.arguments.toMap();
      cards << card.value("title").toString() + " | " + card.value("subtitle").toString();
    }
    // Dismissals are added after all updates, so the list does not show the order between the two
    // kinds. Each expectation below therefore covers steps that give one kind only.
    for (int i = 0; i < callsOf("hudDismissCard"); ++i) cards << QStringLiteral("(gone)");
    engine.forgetCalls();
    return cards;
  };
  const QString connecting = QStringLiteral("正在连接 书房电脑… | P2P 探测与加密握手中");
  session->start();
  settle();
  EXPECT_EQ(cardsSent(), QStringList{connecting});

  const QVariantMap wrongPassword{{"connected", false}, {"statusText", "设备密码错误"}, {"failed", true}};
  engine.emitEvent(wrongPassword);
  // The same failure arrives twice but the card is removed once: only the change into the failed
  // state counts.
  engine.emitEvent(wrongPassword);
  EXPECT_EQ(cardsSent(), QStringList{"(gone)"});

  session->retry();
  settle();
  EXPECT_EQ(cardsSent(), QStringList{connecting});
  engine.emitEvent(liveStats());
  EXPECT_EQ(cardsSent(), QStringList{"书房电脑 已连接 | P2P 直连 · 12ms · 60fps"});
  engine.emitEvent({{"connected", false}, {"statusText", "网络中断，正在重连…"}});
  EXPECT_EQ(cardsSent(), QStringList{});
  engine.emitEvent(liveStats());
  EXPECT_EQ(cardsSent(), QStringList{"书房电脑 已连接 | P2P 直连 · 12ms · 60fps"});

  session->disconnectAndBack();
  EXPECT_EQ(cardsSent(), QStringList{"(gone)"});
}

TEST_F(ViewerSessionTest, RefusedConnectShowsTheEngineText) {
  // The refusal comes as the answer to the connect call itself, not as an event, and still has to
  // end in the same error state.
  engine.answer("connectP2p",
                [](const QVariant&) { return app::MethodAnswer::error("OFFLINE", "对方设备不在线"); });
  session->start();
  settle();
  EXPECT_EQ(session->capsuleMode(), ViewerSession::Error);
  EXPECT_EQ(session->statusLine(), "对方设备不在线");
  EXPECT_EQ(callsOf("hudDismissCard"), 1);
}

TEST_F(ViewerSessionTest, WithoutACodeNothingConnects) {
  // A code of blanks is empty once they are removed. That is no error: the session keeps its
  // connecting text and veil, and sends no connect.
  session->setDeviceId(QStringLiteral("   "));
  session->start();
  settle();
  EXPECT_EQ(callsOf("connectP2p"), 0);
  EXPECT_EQ(session->statusLine(), kConnecting);
  EXPECT_TRUE(session->veilPresent());
}

TEST_F(ViewerSessionTest, VeilLiftsWhenLiveAndReturnsWhenLost) {
  session->start();
  EXPECT_DOUBLE_EQ(session->veilOpacity(), 1.0);
  session->routeEntered();
  EXPECT_DOUBLE_EQ(session->veilBlur(), 1.0);
  engine.emitEvent(liveStats());
  EXPECT_DOUBLE_EQ(session->veilOpacity(), 0.0);
  // Opacity 0 is only the goal of the fade. The veil stays present until veilFaded() reports the
  // end, so a screen that did not report it would keep the veil for good.
  EXPECT_TRUE(session->veilPresent());
  session->veilFaded();
  EXPECT_FALSE(session->veilPresent());

  engine.emitEvent({{"connected", false}, {"statusText", "网络中断，正在重连…"}});
  // The way back needs no such report: a lost link restores presence and full opacity at once.
  EXPECT_TRUE(session->veilPresent());
  EXPECT_DOUBLE_EQ(session->veilOpacity(), 1.0);
  EXPECT_EQ(session->capsuleMode(), ViewerSession::Connecting);
  EXPECT_EQ(session->statusLine(), "网络中断，正在重连…");
}

// The veil shows the account's own record of the device, whose list may arrive after the screen opened.
TEST_F(ViewerSessionTest, TheVeilsDeviceIsReadAgainWhenTheAccountChanges) {
  app::LocalStore store{app::RemoteEngine()};
  app::AuthService auth(store);
  app::SessionServices::install({.store = &store, .auth = &auth});
  // A viewer of its own, made after the services are installed, since the fixture's session was
  // made before them. Being declared last, it is also destroyed before the store and the account
  // it may refer to.
  ViewerSession viewer;
  viewer.setDeviceId(QStringLiteral("123 456 789"));
  EXPECT_EQ(viewer.veilDevice().value("deviceId"), "123456789");
  QSignalSpy veil(&viewer, &ViewerSession::veilDeviceChanged);
  emit auth.changed();
  EXPECT_EQ(veil.count(), 1);
  // The services hold pointers to this test's locals, so they are cleared before those go out of
  // scope.
  app::SessionServices::install({});
}

TEST_F(ViewerSessionTest, RelayToDirectShowsOneNotice) {
  session->start();
  engine.emitEvent(liveStats(30, true));
  // Drops the card sent on going live. Of the three events that follow, relay to relay and direct
  // to relay send nothing; only relay to direct does, with the 8 ms of the new route.
  engine.forgetCalls();
  engine.emitEvent(liveStats(30, true));
  engine.emitEvent(liveStats(8, false));
  engine.emitEvent(liveStats(8, true));
  const auto cards = engine.callsOf("hudShowOrUpdateCard");
  ASSERT_EQ(cards.size(), 1);
  EXPECT_EQ(cards[0].arguments.toMap().value("title"), "已从 UDP 中继无缝热切至 P2P 直连（8ms）");
}

TEST_F(ViewerSessionTest, RoundTripHistoryKeepsTheLastSixteen) {
  session->start();
  // With this one, 18 samples arrive, from 0 to 17. The oldest, 0 and 1, fall out, which leaves 2
  // to 17.
  engine.emitEvent(liveStats(0));
  for (int rtt = 1; rtt <= 17; ++rtt) engine.emitEvent(liveStats(rtt));
  const QVariantList history = session->rttHistory();
  ASSERT_EQ(history.size(), 16);
  EXPECT_EQ(history.front().toInt(), 2);
  EXPECT_EQ(history.back().toInt(), 17);
}

TEST_F(ViewerSessionTest, MuteShownIsTheMuteInForceAfterAReconnection) {
  session->start();
  engine.emitEvent(liveStats());
  session->toggleMute();
  EXPECT_TRUE(session->audioMuted());
  engine.emitEvent({{"connected", false}, {"statusText", "网络中断"}});
  // Forgets the call made by the toggle, so the one found below was sent by the reconnection
  // itself.
  engine.forgetCalls();
  engine.emitEvent(liveStats());
  const auto mutes = engine.callsOf("setAudioMuted");
  ASSERT_EQ(mutes.size(), 1);
  EXPECT_EQ(mutes[0].arguments.toMap().value("muted"), true);
}

TEST_F(ViewerSessionTest, LeavingDisconnectsOnceAndReleasesWhatIsHeld) {
  session->start();
  engine.emitEvent(liveStats());
  session->input().keyPressed(37, Qt::Key_Control, Qt::ControlModifier, {});
  session->input().pointerButtons({10, 10}, {800, 450}, Qt::LeftButton);
  engine.forgetCalls();
  QSignalSpy leaving(session.get(), &ViewerSession::leaveRequested);

  session->disconnectAndBack();
  session->disconnectAndBack();
  EXPECT_EQ(callsOf("disconnect"), 1);
  EXPECT_EQ(leaving.size(), 1);
  // The position is scaled to the view: 10 / 800 of 65536 is 819 and 10 / 450 is 1456. The button
  // is released before the key, and the second call to leave adds nothing.
  EXPECT_EQ(inputLines(engine), (QStringList{"button 1 up 819 1456", "key 17 up"}));
  EXPECT_EQ(session->statusLine(), "正在断开…");
  EXPECT_EQ(session->capsuleMode(), ViewerSession::Connecting);
  EXPECT_EQ(callsOf("hudDismissCard"), 1) << "the card goes as leaving starts";

  engine.forgetCalls();
  // Destroying the session disconnects once more even after leaving, but does not dismiss a card
  // that is already gone.
  session.reset();
  settle();
  EXPECT_EQ(callsOf("disconnect"), 1);
  EXPECT_EQ(callsOf("hudDismissCard"), 0);
}

TEST_F(ViewerSessionTest, PrivacyTogglesTheVirtualDisplay) {
  session->start();
  session->togglePrivacy();
  session->togglePrivacy();
  const auto updates = engine.callsOf("updateConfig");
  ASSERT_EQ(updates.size(), 2);
  // The value is compared as a number, since switching on sends 3 and not 1; the second toggle has
  // to go back to 0.
  EXPECT_EQ(updates[0].arguments.toMap().value("screenOff").toInt(), 3);
  EXPECT_EQ(updates[1].arguments.toMap().value("screenOff").toInt(), 0);
}

}  // namespace
}  // namespace quorvane::test
