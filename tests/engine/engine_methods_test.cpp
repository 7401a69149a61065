#include "engine/engine_methods.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <optional>

#include "engine/recording_parts.h"
#include "support/temp_folder.h"

namespace quorvane::engine {
namespace {

using app::MethodAnswer;
using Kind = MethodAnswer::Kind;

constexpr const char* kDefaultConfig = "1920x1080@60 12000 codec0 hdr1 off0";

struct Channel {
  test::TempFolder folder;
  std::vector<std::string> journal;  ///< Transport and desktop calls, in order.
  RecordingSession session{journal};
  RecordingServices services{journal};
  ClientLog log{folder.path() / "client.log"};
  std::vector<QString> reported;
  DeepLinkInbox links{[this](const QString& link) { reported.push_back(link); }};
  MemorySecretStore secrets;
  KeySealer sealer{secrets};
  EngineMethods methods{
      {.session = session, .services = services, .log = log, .links = links, .sealer = sealer}};

  /// The answer given at once, or nothing.
  std::optional<MethodAnswer> callNow(const QString& name, const QVariant& arguments = {}) {
    std::optional<MethodAnswer> answer;
    methods.invokeMethod(name, arguments, [&answer](MethodAnswer given) { answer = std::move(given); });
    return answer;
  }

  /// The one answer, after the work queued for later has run.
  MethodAnswer call(const QString& name, const QVariant& arguments = {}) {
    int count = 0;
    MethodAnswer answer;
    methods.invokeMethod(name, arguments, [&](MethodAnswer given) {
      ++count;
      answer = std::move(given);
    });
    QCoreApplication::processEvents();
    EXPECT_EQ(count, 1) << name.toStdString();
    return answer;
  }
};

struct Case {
  const char* method;
  QVariant arguments;
  QVariant answer;                  ///< With a value answer.
  std::vector<std::string> effect;  ///< Transport and desktop calls, in order.
};

QVariantMap with(std::initializer_list<std::pair<QString, QVariant>> entries) {
  QVariantMap map;
  for (const auto& [key, value] : entries) map.insert(key, value);
  return map;
}

TEST(EngineMethods, ReadsArgumentsWithTheirDefaultsAndWidths) {
  const QVariantMap p2p = with({{"signalingUrl", "ws://s/ws"}, {"deviceId", "123"}});
  const auto p2pWith = [&](const QString& key, const QVariant& v) {
    QVariantMap map = p2p;
    map.insert(key, v);
    return map;
  };
  const std::vector<Case> cases = {
      {"connectP2p", p2p, true, {concat("connectP2p ws://s/ws 123 :3478 || ", kDefaultConfig)}},
      {"connectP2p",
       with({{"signalingUrl", "u"}, {"deviceId", ""}}),
       true,
       {concat("connectP2p u  :3478 || ", kDefaultConfig)}},
      {"connectP2p",
       p2pWith("stunPort", 70000),
       true,
       {concat("connectP2p ws://s/ws 123 :65535 || ", kDefaultConfig)}},
      {"connectP2p",
       p2pWith("stunPort", -5),
       true,
       {concat("connectP2p ws://s/ws 123 :0 || ", kDefaultConfig)}},
      {"connectP2p",
       p2pWith("config", "wide"),
       true,
       {concat("connectP2p ws://s/ws 123 :3478 || ", kDefaultConfig)}},
      {"connectP2p",
       with({{"signalingUrl", "u"},
             {"deviceId", "d"},
             {"stunHost", "stun.example"},
             {"password", "pw"},
             {"authToken", "a"},
             {"assistToken", "t"},
             {"config", with({{"width", 1280}, {"height", 720.9}, {"codec", 2}, {"chroma444", true}})}}),
       true,
       {"connectP2p u d stun.example:3478 pw|a|t 1280x720@60 12000 codec2 hdr1 off0"}},
      {"connectLan",
       with({{"hostIp", "10.0.0.2"}}),
       true,
       {concat("connectLan 10.0.0.2:23800 ", kDefaultConfig)}},
      {"connectLan",
       with({{"hostIp", "h"}, {"hostPort", 99999}}),
       true,
       {concat("connectLan h:65535 ", kDefaultConfig)}},
      {"disconnect", {}, true, {"resetGamepads", "disconnect"}},
      {"updateConfig", {}, true, {concat("updateConfig ", kDefaultConfig)}},
      {"updateConfig",
       with({{"fps", 144}, {"other", 1}}),
       true,
       {"updateConfig 1920x1080@144 12000 codec0 hdr1 off0"}},
      {"sendInput", with({}), true, {"sendInput 1 0 0 0 0"}},
      {"sendInput", with({{"data1", -1}}), true, {"sendInput 1 0 65535 0 0"}},
      {"sendInput", with({{"kind", 300}, {"flags", -4}, {"data3", 65537}}), true, {"sendInput 255 0 0 0 1"}},
      {"sendInput", {}, true, {}},
      {"sendInput", with({{"kind", "2"}, {"data2", 3.9}}), true, {"sendInput 1 0 0 3 0"}},
      {"sendText", with({{"text", "你好"}}), true, {"sendText 你好"}},
      {"sendText", with({{"text", 5}}), true, {}},
      {"sendControlCommand", with({{"command", 0}}), true, {}},
      {"sendControlCommand", with({}), true, {}},
      {"sendControlCommand", with({{"command", 300}, {"arg16", 65537}}), true, {"sendControlCommand 255 1"}},
      {"setAudioMuted", {}, true, {"setAudioMuted false"}},
      {"setAudioMuted", with({{"muted", 2}}), true, {"setAudioMuted true"}},
      {"setVideoPaused", {}, true, {"setVideoPaused false"}},
      {"setDisplayScale", {}, true, {"setDisplayScale 0"}},
      {"reprobeNetwork", with({{"forceRelay", true}}), true, {"reprobeNetwork true"}},
      {"setForceRelay", with({{"forceRelay", "yes"}}), true, {"setForceRelay false"}},
      {"syncClipboardText", with({{"text", ""}}), true, {}},
      {"syncClipboardText", with({{"text", "x"}}), true, {"syncClipboardText x"}},
      {"cancelP2pFileTransfer", with({{"transferId", 0}}), true, {}},
      {"cancelP2pFileTransfer", with({{"transferId", -3}}), true, {}},
      {"cancelP2pFileTransfer",
       with({{"transferId", 5000000000LL}}),
       true,
       {"cancelP2pFileTransfer 4294967295"}},
      {"startP2pFileTransfer", QVariantList{1}, false, {}},
      {"startP2pFileTransfer",
       with({{"transferId", 9}, {"op", "pull"}, {"size", -7}}),
       true,
       {"startP2pFileTransfer 9 pull  0 4"}},
      {"getTextureId", {}, QVariant::fromValue<qint64>(7), {}},
      {"getAppFilesDir", {}, "/files", {}},
      {"scanQrCode", {}, QVariant(), {}},
      {"setSystemBars", {}, true, {"dark true"}},
      {"minimizeToTray", {}, true, {"hide"}},
      {"restoreFromTray", {}, true, {"restore"}},
      {"exitApp", {}, true, {"disconnect", "quit"}},
      {"enableCloseIntercept", with({{"enabled", true}}), true, {}},
      {"sendWolMagicPacket", {}, true, {"wake "}},
      {"saveToDownloads", {}, "", {}},
      {"saveToDownloads",
       with({{"srcPath", "/tmp/x/report.pdf"}}),
       "/downloads//tmp/x/report.pdf",
       {"save /tmp/x/report.pdf as /tmp/x/report.pdf"}},
      {"saveToDownloads",
       with({{"srcPath", "/s"}, {"fileName", "a/b.txt"}}),
       "/downloads/a/b.txt",
       {"save /s as a/b.txt"}},
      {"openExternalUrl",
       with({{"url", " \n HTTPS://example.com/a \t"}}),
       true,
       {"open https://example.com/a"}},
      {"openExternalUrl", with({{"url", "ftp://example.com"}}), false, {}},
      {"openExternalUrl", with({{"url", "example.com"}}), false, {}},
      {"openExternalUrl", {}, false, {}},
      {"openTurnstile", {}, QVariant(), {}},
      {"openTurnstile",
       with({{"url", "http://127.0.0.1:1/check"}}),
       "token",
       {"verify http://127.0.0.1:1/check"}},
      {"pickLocalFiles", {}, QVariant(), {"pick true"}},
      {"hudShowOrUpdateCard", with({{"id", "c1"}}), true, {"card c1"}},
      {"hudShowOrUpdateCard", "c1", true, {}},
      {"hudDismissCard", {}, true, {"dismiss "}},
      {"hudOpenFile", with({{"path", "/nowhere"}}), false, {"openFile /nowhere"}},
  };
  for (const Case& c : cases) {
    Channel channel;
    const MethodAnswer answer = channel.call(c.method, c.arguments);
    SCOPED_TRACE(std::string(c.method) + " " + QVariant(c.arguments).toString().toStdString());
    EXPECT_EQ(answer.kind, Kind::Value);
    EXPECT_EQ(answer.value, c.answer);
    EXPECT_EQ(channel.journal, c.effect);
  }
}

TEST(EngineMethods, AsksTheFirstConfiguredPublicStunServerWhenTheCallerNamesNone) {
  const char* const kVariable = "QUORVANE_STUN_SERVERS";
  const char* const kept = std::getenv(kVariable);
  const std::optional<std::string> before = kept ? std::optional<std::string>(kept) : std::nullopt;
  ::setenv(kVariable, " stun.one.example , stun.two.example", 1);
  const QVariantMap p2p = with({{"signalingUrl", "u"}, {"deviceId", "d"}});
  QVariantMap named = p2p;
  named.insert("stunHost", "");
  const std::vector<std::pair<QVariantMap, std::string>> cases = {
      {p2p, concat("connectP2p u d stun.one.example:3478 || ", kDefaultConfig)},
      {named, concat("connectP2p u d :3478 || ", kDefaultConfig)},
  };
  for (const auto& [arguments, effect] : cases) {
    Channel channel;
    channel.call("connectP2p", arguments);
    EXPECT_EQ(channel.journal, std::vector<std::string>{effect});
  }
  if (before) {
    ::setenv(kVariable, before->c_str(), 1);
  } else {
    ::unsetenv(kVariable);
  }
}

TEST(EngineMethods, AnswersErrorsOnlyForMissingTargetsAndNothingForUnknownNames) {
  const struct {
    const char* method;
    QVariant arguments;
    Kind kind;
    const char* code;
    const char* message;
  } cases[] = {
      {"connectP2p", with({{"signalingUrl", "u"}}), Kind::Error, "BAD_ARGS", "Missing P2P args"},
      {"connectP2p", with({{"deviceId", "d"}}), Kind::Error, "BAD_ARGS", "Missing P2P args"},
      {"connectP2p", with({{"signalingUrl", "u"}, {"deviceId", 5}}), Kind::Error, "BAD_ARGS",
       "Missing P2P args"},
      {"connectLan", with({{"hostPort", 1}}), Kind::Error, "BAD_ARGS", "Missing hostIp"},
      {"connectLan", QVariant(), Kind::Error, "BAD_ARGS", "Missing hostIp"},
      {"Disconnect", {}, Kind::NotImplemented, "", ""},
      {"isChroma444Supported", {}, Kind::NotImplemented, "", ""},
      {"sendP2pFileRpc", with({{"reqJson", "{}"}}), Kind::NotImplemented, "", ""},
      {"", {}, Kind::NotImplemented, "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.method);
    Channel channel;
    const auto answer = channel.callNow(c.method, c.arguments);
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(answer->kind, c.kind);
    EXPECT_EQ(answer->errorCode, c.code);
    EXPECT_EQ(answer->errorMessage, c.message);
    EXPECT_TRUE(channel.journal.empty());
  }
}

TEST(EngineMethods, KnowsExactlyTheFortyThreeNames) {
  Channel channel;
  QStringList names = channel.methods.names();
  names.sort();
  EXPECT_EQ(names.size(), 43);
  EXPECT_EQ(names.removeDuplicates(), 0);
}

TEST(EngineMethods, AnswersLaterWorkOnlyAfterTheCallReturns) {
  for (const char* method : {"openExternalUrl", "openTurnstile", "pickLocalFile", "pickLocalFiles"}) {
    SCOPED_TRACE(method);
    Channel channel;
    const auto now = channel.callNow(method, with({{"url", "https://example.com"}}));
    EXPECT_FALSE(now.has_value());
    EXPECT_TRUE(channel.journal.empty());
    QCoreApplication::processEvents();
    EXPECT_EQ(channel.journal.size(), 1u);
  }
}

TEST(EngineMethods, HandsAPendingLinkOnce) {
  Channel channel;
  EXPECT_EQ(channel.call("getInitialDeepLink").value, "");
  channel.links.handle("QUORVANE://join?token=a");
  channel.links.handle("mail:x");
  EXPECT_TRUE(channel.reported.empty());
  channel.links.handle("quorvane://join?token=a");
  channel.links.handle("https://example.com/join/b");
  EXPECT_EQ(channel.reported,
            (std::vector<QString>{"quorvane://join?token=a", "https://example.com/join/b"}));
  EXPECT_EQ(channel.call("getInitialDeepLink").value, "https://example.com/join/b");
  EXPECT_EQ(channel.call("getInitialDeepLink").value, "");
}

TEST(EngineMethods, LogsThroughTheChannel) {
  Channel channel;
  channel.call("log", with({{"msg", "hello"}}));
  channel.call("log", with({{"tag", "Net"}}));
  channel.call("log");
  channel.call("setDecoderBlacklist", with({{"patterns", QStringList{"a", "b"}}}));
  const QStringList lines = channel.call("readLogs").value.toString().split('\n');
  ASSERT_EQ(lines.size(), 3);
  EXPECT_TRUE(lines[0].endsWith("] [UI] hello")) << lines[0].toStdString();
  EXPECT_TRUE(lines[1].endsWith("] [Net] ")) << lines[1].toStdString();
  EXPECT_TRUE(lines[2].endsWith("] [Apple] Decoder blacklist acknowledged (2 entries; libavcodec native)"));
  EXPECT_EQ(channel.call("getLogPath").value,
            QString::fromStdString((channel.folder.path() / "client.log").string()));
}

/// Holds every lookup of the key store until opened; one that waited its whole limit is counted.
/// Made before the engine, so that it outlives the key store's thread.
class KeyStoreGate {
 public:
  void holdUp(MemorySecretStore& store) {
    store.beforeFind = [this] {
      std::unique_lock lock(mutex_);
      if (!changed_.wait_for(lock, std::chrono::seconds(5), [this] { return open_; })) ++timedOut_;
    };
  }
  void open() {
    const std::scoped_lock lock(mutex_);
    open_ = true;
    changed_.notify_all();
  }
  [[nodiscard]] int timedOut() {
    const std::scoped_lock lock(mutex_);
    return timedOut_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool open_ = false;
  int timedOut_ = 0;
};

/// Waits up to five seconds for `done`, running the event loop meanwhile.
bool waitFor(const std::function<bool()>& done) {
  QElapsedTimer clock;
  clock.start();
  while (!done() && clock.elapsed() < 5000) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  return done();
}

TEST(EngineMethods, SealsAndOpensOffTheWindowThreadAnsweringInTheOrderAsked) {
  KeyStoreGate gate;
  Channel channel;
  gate.holdUp(channel.secrets);
  std::vector<QString> answers;
  const auto ask = [&](const char* method, const QVariantMap& arguments) {
    channel.methods.invokeMethod(method, arguments, [&answers](const MethodAnswer& given) {
      EXPECT_TRUE(given.isValue());
      answers.push_back(given.value.toString());
    });
  };
  const std::vector<QString> plain = {"first", "second", "", "third"};
  for (const QString& text : plain) ask("dpapiProtect", with({{"plain", text}}));
  // The key store is held up, yet the window thread goes on answering.
  EXPECT_TRUE(channel.callNow("getInitialDeepLink").has_value());
  QCoreApplication::processEvents();
  EXPECT_TRUE(answers.empty()) << "no answer before the key store gives one";
  gate.open();
  ASSERT_TRUE(waitFor([&] { return answers.size() == plain.size(); }));
  EXPECT_EQ(gate.timedOut(), 0) << "the caller waited for the key store";

  const std::vector<QString> sealed = std::exchange(answers, {});
  for (const QString& text : sealed) ask("dpapiUnprotect", with({{"cipherB64", text}}));
  ask("dpapiUnprotect", with({{"cipherB64", "not sealed"}}));
  ASSERT_TRUE(waitFor([&] { return answers.size() == plain.size() + 1; }));
  EXPECT_EQ(answers.back(), "") << "a text that is not sealed opens to nothing";
  answers.pop_back();
  EXPECT_EQ(answers, plain) << "each answer in the place of its call";
}

TEST(EngineMethods, AnswersASealingOnlyAfterTheCallReturns) {
  Channel channel;
  const auto now = channel.callNow("dpapiProtect", with({{"plain", "secret"}}));
  EXPECT_FALSE(now.has_value());
  std::optional<MethodAnswer> sealed;
  channel.methods.invokeMethod("dpapiProtect", with({{"plain", "secret"}}),
                               [&sealed](MethodAnswer given) { sealed = std::move(given); });
  ASSERT_TRUE(waitFor([&] { return sealed.has_value(); }));
  const QString text = sealed->value.toString();
  EXPECT_FALSE(text.isEmpty());
  EXPECT_NE(text, "secret");
  EXPECT_EQ(channel.sealer.unprotect(text), "secret");
}

TEST(EngineMethods, CanGoWithSealingStillQueued) {
  KeyStoreGate gate;
  auto channel = std::make_unique<Channel>();
  gate.holdUp(channel->secrets);
  auto answered = std::make_shared<int>(0);
  for (int i = 0; i < 3; ++i) {
    channel->methods.invokeMethod("dpapiProtect", with({{"plain", "secret"}}),
                                  [answered](const MethodAnswer&) { ++*answered; });
  }
  gate.open();
  channel.reset();
  QCoreApplication::processEvents();
  EXPECT_EQ(*answered, 0) << "no answer comes from an engine that is gone";
}

}  // namespace
}  // namespace quorvane::engine
