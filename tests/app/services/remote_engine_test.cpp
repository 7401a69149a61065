#include "app/services/remote_engine.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTest>

#include "app/services/engine_double/engine_double.h"

namespace quorvane::app {
namespace {

using test::EngineDouble;

/// Waits on the event loop until the pending result is there.
template <typename T>
T await(Pending<T> pending) {
  EXPECT_TRUE(QTest::qWaitFor([&] { return pending.isFinished(); }));
  if constexpr (!std::is_void_v<T>) return pending.result();
}

QVariantMap input(int kind, int flags, int data1, int data2, int data3) {
  return {{"kind", kind}, {"flags", flags}, {"data1", data1}, {"data2", data2}, {"data3", data3}};
}

class RemoteEngineTest : public testing::Test {
 protected:
  void SetUp() override { RemoteEngine::install(engine_, engine_); }

  [[nodiscard]] QList<QVariantMap> inputs() const {
    QList<QVariantMap> sent;
    for (const auto& call : engine_.callsOf("sendInput")) sent.append(call.arguments.toMap());
    return sent;
  }

  EngineDouble engine_;
  RemoteEngine remote_;
};

TEST_F(RemoteEngineTest, ScalesPointerAndWheelInput) {
  struct Case {
    std::function<Pending<void>(const RemoteEngine&)> send;
    QVariantMap expected;
  };
  const Case cases[] = {
      {[](auto& r) { return r.sendMouseMoveAbs(1.0, 0.0); }, input(1, 0, 65535, 0, 0)},
      {[](auto& r) { return r.sendMouseMoveAbs(1.5, -0.2); }, input(1, 0, 65535, 0, 0)},
      {[](auto& r) { return r.sendMouseMoveAbs(0.5, 0.5); }, input(1, 0, 32768, 32768, 0)},
      {[](auto& r) { return r.sendMouseButton(1, true); }, input(2, 1, 1, 0, 0)},
      {[](auto& r) { return r.sendMouseButton(2, false, 0.25, 0.75); }, input(2, 2, 2, 16384, 49151)},
      {[](auto& r) { return r.sendMouseButton(3, true, 0.25); }, input(2, 1, 3, 0, 0)},
      {[](auto& r) { return r.sendMouseWheel(120); }, input(3, 0, 120, 0, 0)},
      {[](auto& r) { return r.sendMouseWheel(-120, -1); }, input(3, 0, 65416, 65535, 0)},
      {[](auto& r) { return r.sendMouseWheel(40000, -40000); }, input(3, 0, 32767, 32768, 0)},
      {[](auto& r) { return r.sendKey(70000, true); }, input(4, 1, 70000, 0, 0)},
      {[](auto& r) { return r.sendKey(65, false); }, input(4, 0, 65, 0, 0)},
  };
  for (const Case& entry : cases) {
    engine_.forgetCalls();
    await(entry.send(remote_));
    ASSERT_EQ(inputs().size(), 1);
    EXPECT_EQ(inputs().front(), entry.expected);
  }
}

TEST_F(RemoteEngineTest, KeyCombosPressInOrderAndReleaseInReverse) {
  await(remote_.sendKeyCombo({17, 18, 46}));
  const QList<QVariantMap> expected = {input(4, 1, 17, 0, 0), input(4, 1, 18, 0, 0), input(4, 1, 46, 0, 0),
                                       input(4, 0, 46, 0, 0), input(4, 0, 18, 0, 0), input(4, 0, 17, 0, 0)};
  EXPECT_EQ(inputs(), expected);

  engine_.forgetCalls();
  await(remote_.sendWindowsTaskView());
  EXPECT_EQ(inputs(), (QList<QVariantMap>{input(4, 1, 91, 0, 0), input(4, 1, 9, 0, 0), input(4, 0, 9, 0, 0),
                                          input(4, 0, 91, 0, 0)}));
  engine_.forgetCalls();
  await(remote_.sendKeyTap());
  EXPECT_EQ(inputs(), (QList<QVariantMap>{input(4, 1, 91, 0, 0), input(4, 0, 91, 0, 0)}));
}

TEST_F(RemoteEngineTest, AComboWaitsForEachSendAndStopsAtAFailure) {
  engine_.hold("sendInput");
  auto combo = remote_.sendKeyCombo({17, 46});
  EXPECT_EQ(engine_.waiting(), 1) << "the second press waits for the first answer";
  int answered = 0;
  engine_.answer("sendInput", [&](const QVariant&) {
    return ++answered == 1 ? MethodAnswer::of(true) : MethodAnswer::error("BROKEN", "gone");
  });
  engine_.release();
  ASSERT_TRUE(QTest::qWaitFor([&] { return combo.isFinished(); }));
  EXPECT_THROW(combo.waitForFinished(), ChannelError);
  EXPECT_EQ(inputs().size(), 2) << "nothing is released after a failed press";
}

TEST_F(RemoteEngineTest, SessionCallsCarryTheirArgumentsAndFailures) {
  qputenv("QUORVANE_SERVICE_URL", "https://svc.example.test:8443/");
  RemoteEngine::install(engine_, engine_);
  qunsetenv("QUORVANE_SERVICE_URL");
  StreamConfig config;
  config.codec = VideoCodecOption::H265;
  await(remote_.connectP2p("123456789", "pw", "token", config, "assist"));
  const QVariantMap expected = {{"signalingUrl", "wss://svc.example.test:8443/ws"},
                                {"stunHost", "svc.example.test"},
                                {"stunPort", 3478},
                                {"deviceId", "123456789"},
                                {"password", "pw"},
                                {"authToken", "token"},
                                {"assistToken", "assist"},
                                {"config", config.toMap()}};
  EXPECT_EQ(engine_.callsOf("connectP2p").at(0).arguments.toMap(), expected);

  await(remote_.updateConfig(config));
  EXPECT_EQ(engine_.callsOf("updateConfig").at(0).arguments.toMap(), config.toMap());

  engine_.answer("disconnect",
                 [](const QVariant&) { return MethodAnswer::error("BAD_ARGS", "Missing P2P args"); });
  auto disconnecting = remote_.disconnect();
  try {
    disconnecting.waitForFinished();
    ADD_FAILURE() << "the error did not reach the caller";
  } catch (const ChannelError& error) {
    EXPECT_EQ(error.code(), "BAD_ARGS");
  }
  engine_.answer("requestKeyframe", [](const QVariant&) { return MethodAnswer::notImplemented(); });
  auto keyframe = remote_.requestKeyframe();
  EXPECT_THROW(keyframe.waitForFinished(), ChannelError);
}

TEST_F(RemoteEngineTest, SettingsSwallowFailuresAndEmptyTextsSendNothing) {
  await(remote_.sendUnicodeText(""));
  await(remote_.syncClipboardText(""));
  EXPECT_TRUE(engine_.calls().isEmpty());

  await(remote_.setForceRelay(true));
  const QVariant relay = engine_.callsOf("setForceRelay").at(0).arguments.toMap().value("forceRelay");
  EXPECT_EQ(relay.typeId(), QMetaType::Int) << "an int, not a Boolean";
  EXPECT_EQ(relay.toInt(), 1);

  for (const char* method : {"setAudioMuted", "setDisplayScale", "syncClipboardText", "hudDismissCard"}) {
    engine_.answer(method, [](const QVariant&) { return MethodAnswer::error("X", "broken"); });
  }
  await(remote_.setAudioMuted(true));
  await(remote_.setDisplayScale(150));
  await(remote_.syncClipboardText("剪贴板"));
  await(remote_.hudDismissCard("card"));
  EXPECT_EQ(engine_.callsOf("setDisplayScale").at(0).arguments.toMap().value("scalePercent"), 150);
  EXPECT_EQ(engine_.callsOf("syncClipboardText").at(0).arguments.toMap().value("text"), "剪贴板");
}

TEST_F(RemoteEngineTest, QueriesFallBack) {
  const auto fails = [](const QVariant&) { return MethodAnswer::error("X", "broken"); };
  const auto answersNothing = [](const QVariant&) { return MethodAnswer::of(QVariant()); };

  EXPECT_EQ(await(remote_.protectSecret("")), QString()) << "empty in, empty out";
  EXPECT_TRUE(engine_.calls().isEmpty()) << "without a call";
  EXPECT_EQ(await(remote_.protectSecret("secret")), EngineDouble::seal("secret"));
  engine_.keyStoreLocked = true;
  EXPECT_EQ(await(remote_.protectSecret("secret")), std::nullopt) << "sealing failed";
  EXPECT_EQ(await(remote_.unprotectSecret(EngineDouble::seal("secret"))), std::nullopt);

  EXPECT_EQ(await(remote_.getInitialDeepLink()), std::nullopt) << "the engine answers an empty text";
  engine_.answer("getInitialDeepLink",
                 [](const QVariant&) { return MethodAnswer::of("quorvane://join?token=x"); });
  EXPECT_EQ(await(remote_.getInitialDeepLink()), "quorvane://join?token=x");

  engine_.answer("saveToDownloads", fails);
  EXPECT_EQ(await(remote_.saveToDownloads("/tmp/a.bin", "a.bin")), "/tmp/a.bin");
  engine_.answer("saveToDownloads", answersNothing);
  EXPECT_EQ(await(remote_.saveToDownloads("/tmp/a.bin", "a.bin")), "/tmp/a.bin");

  EXPECT_EQ(await(remote_.getTextureId()), -1);
  engine_.answer("getTextureId", fails);
  EXPECT_EQ(await(remote_.getTextureId()), std::nullopt);
  engine_.answer("getAppFilesDir", answersNothing);
  EXPECT_EQ(await(remote_.getAppFilesDir()), QString());

  engine_.answer("hudOpenFile", answersNothing);
  EXPECT_FALSE(await(remote_.hudOpenFile("/tmp/a.bin")));
  engine_.answer("startP2pFileTransfer", [](const QVariant&) { return MethodAnswer::of(1); });
  EXPECT_FALSE(await(remote_.startP2pFileTransfer({.transferId = 7, .op = "pull"})))
      << "only the Boolean true";
  EXPECT_FALSE(await(remote_.sendP2pFileRpc("{}"))) << "the engine has no such method";
}

TEST_F(RemoteEngineTest, PickersFallBackToTheSingleOneOnlyWhenTheListFails) {
  int singleCalls = 0;
  engine_.answer("pickLocalFile", [&](const QVariant&) {
    ++singleCalls;
    return MethodAnswer::of(QVariantMap{{"path", "/tmp/one"}, {"name", "one"}});
  });
  engine_.answer("pickLocalFiles", [](const QVariant&) { return MethodAnswer::of(QVariantList{}); });
  EXPECT_TRUE(await(remote_.pickLocalFiles()).isEmpty()) << "the user cancelled";
  EXPECT_EQ(singleCalls, 0);

  engine_.answer("pickLocalFiles", [](const QVariant&) {
    return MethodAnswer::of(
        QVariantList{QVariantMap{{"path", "/tmp/a"}}, QString("stray"), QVariantMap{{"path", "/tmp/b"}}});
  });
  const auto two = await(remote_.pickLocalFiles());
  ASSERT_EQ(two.size(), 2);
  EXPECT_EQ(two.at(1).value("path"), "/tmp/b");

  engine_.answer("pickLocalFiles", [](const QVariant&) { return MethodAnswer::notImplemented(); });
  const auto one = await(remote_.pickLocalFiles());
  ASSERT_EQ(one.size(), 1);
  EXPECT_EQ(one.at(0).value("path"), "/tmp/one");
  EXPECT_EQ(singleCalls, 1);
}

TEST_F(RemoteEngineTest, KeepsTheFirstChromaAnswerOnly) {
  EXPECT_TRUE(await(RemoteEngine::queryChroma444Supported())) << "no handler: true";
  EXPECT_TRUE(await(RemoteEngine::queryChroma444Supported()));
  EXPECT_EQ(engine_.callsOf("isChroma444Supported").size(), 2) << "a failure is not kept";

  engine_.answer("isChroma444Supported", [](const QVariant&) { return MethodAnswer::of(false); });
  EXPECT_FALSE(await(RemoteEngine::queryChroma444Supported()));
  engine_.answer("isChroma444Supported", [](const QVariant&) { return MethodAnswer::of(true); });
  EXPECT_FALSE(await(RemoteEngine::queryChroma444Supported()));
  EXPECT_EQ(engine_.callsOf("isChroma444Supported").size(), 3);
}

TEST_F(RemoteEngineTest, SplitsTheEventChannelIntoStatisticsAndNativeEvents) {
  QList<StreamStats> stats;
  QList<QVariantMap> events;
  QStringList problems;
  RemoteEngine other;
  auto statsListener =
      remote_.statsStream().listen([&](const StreamStats& s) { stats.append(s); },
                                   [&](const QString& problem) { problems.append(problem); });
  auto eventListener = other.nativeEventsStream().listen([&](const QVariantMap& e) { events.append(e); });
  EXPECT_EQ(engine_.listenCount(), 1) << "one subscription shared by both";

  engine_.emitEvent({{"type", "deep_link"}, {"url", "quorvane://join?token=abc"}});
  engine_.emitEvent({{"event", "hud_action"}, {"cardId", "c"}});
  engine_.emitEvent({{"fps", 59.9}, {"connected", true}});
  engine_.emitEvent({{"event", QVariant()}, {"type", QVariant()}, {"fps", 30}});
  engine_.emitEvent({{"fps", "fast"}});
  engine_.emitEvent({{"fps", 24}});

  ASSERT_EQ(events.size(), 2);
  EXPECT_EQ(events.at(0).value("type"), "deep_link");
  EXPECT_EQ(events.at(1).value("event"), "hud_action");
  ASSERT_EQ(stats.size(), 3) << "the malformed map is skipped and the stream goes on";
  EXPECT_EQ(stats.at(0).fps, 59);
  EXPECT_TRUE(stats.at(0).connected);
  EXPECT_EQ(stats.at(1).fps, 30);
  EXPECT_EQ(stats.at(2).fps, 24);
  EXPECT_EQ(problems.size(), 1);

  statsListener.cancel();
  EXPECT_EQ(engine_.cancelCount(), 0) << "another listener remains";
  eventListener.cancel();
  EXPECT_EQ(engine_.cancelCount(), 1);
  engine_.emitEvent({{"fps", 1}});
  EXPECT_EQ(stats.size(), 3);
}

}  // namespace
}  // namespace quorvane::app
