/*
 * Runs LocalStore against a real temporary folder and an engine double, and checks both its
 * getters and the JSON file it leaves. Saving is asynchronous: a setter starts a pass that asks
 * the engine to seal the secrets and then writes the file, and changes made during a pass bring
 * one more. Tests steer this by holding the engine's "dpapiProtect" or "dpapiUnprotect" answers,
 * changing the store meanwhile and releasing them. The double seals the same text to the same
 * result each time, so stored secrets can be compared exactly.
 */
#include "app/services/local_store.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <filesystem>

#include "app/services/engine_double/engine_double.h"
#include "support/temp_folder.h"

namespace quorvane::app {
namespace {

using Json = nlohmann::ordered_json;
using test::EngineDouble;

// A stored secret is this prefix followed by the engine's sealed text; without the prefix it
// counts as plain text.
const QString kSealed = QStringLiteral("enc:v1:");

template <typename T>
T await(Pending<T> pending) {
  EXPECT_TRUE(QTest::qWaitFor([&] { return pending.isFinished(); }));
  if constexpr (!std::is_void_v<T>) return pending.result();
}

// Each test gets its own folder, engine and clock. Stores are made inside the tests and so go
// before engine_ and now_, which they use until their end.
class LocalStoreTest : public testing::Test {
 protected:
  void SetUp() override {
    engine_.filesDir = QString::fromStdString(folder_.path().string());
    RemoteEngine::install(engine_, engine_);
  }

  [[nodiscard]] std::filesystem::path statePath() const { return folder_.path() / "quorvane_state.json"; }
  void writeState(std::string_view text) const { test::writeFile(statePath(), text); }
  [[nodiscard]] std::string stateText() const { return test::readFile(statePath()); }
  // ordered_json keeps the keys in the order of the file, which the test of the key order relies
  // on. Text that is not whole JSON throws and fails the test.
  [[nodiscard]] Json state() const { return Json::parse(stateText()); }

  /// A store loaded from the folder, its clock at `now_`.
  std::unique_ptr<LocalStore> loadedStore() {
    auto store = std::make_unique<LocalStore>(RemoteEngine(), [this] { return now_; });
    // Finished means that the settings and named secrets are loaded; passwords of devices may
    // still be waiting to be opened.
    await(store->init());
    return store;
  }

  /// Waits until every save asked for so far is written.
  static void flush(LocalStore& store) { await(store.acceptTerms()); }

  [[nodiscard]] std::vector<std::filesystem::path> keptAside() const {
    std::vector<std::filesystem::path> found;
    for (const auto& entry : std::filesystem::directory_iterator(folder_.path())) {
      if (entry.path().filename().string().starts_with("quorvane_state.json.damaged-"))
        found.push_back(entry.path());
    }
    return found;
  }

  test::TempFolder folder_;
  EngineDouble engine_;
  // Fixed, so that dates can be compared; the store's clock reads it anew whenever it is asked,
  // and a test may move it.
  QDateTime now_ = QDateTime(QDate(2026, 3, 7), QTime(9, 30));
};

TEST_F(LocalStoreTest, ReadsEachKeyByItsRule) {
  writeState(R"({"themeMode":"dark","useP2pMode":1,"lanPort":23800.9,"touchpadSensitivity":5,
      "showLocalCursor":"no","forceRelay":true,"virtualMouseLeftPos":{"x":-1},"closeBehavior":"minimize",
      "defaultControlMode":"directTouch","dismissedUpdateVersion":"  2.8.0 ","popupSeenDates":{"b":null,"a":"2026-03-01"},
      "dismissedNotices":["n1",7],"hostAutoStart":false,
      "streamConfig":{"width":7680,"codec":9,"chroma444":true,"fps":59.5},
      "devices":[{"id":"p2p:1","hostPort":23801.7},"stray",{"id":"lan:x"}]})");
  const auto store = loadedStore();
  EXPECT_EQ(store->themeMode(), ThemeMode::Dark);
  EXPECT_FALSE(store->useP2pMode()) << "true only for JSON true";
  EXPECT_EQ(store->lanPort(), 23800);
  // 5 is above the range and is brought down to its upper end.
  EXPECT_EQ(store->touchpadSensitivity(), 2.6);
  EXPECT_TRUE(store->showLocalCursor()) << "false only for JSON false";
  EXPECT_TRUE(store->forceRelay());
  // x is raised from -1 to 0, and the missing y takes its default; the right position, absent from
  // the file, takes both.
  EXPECT_EQ(store->virtualMouseLeftPos(), QPointF(0.0, 0.72));
  EXPECT_EQ(store->virtualMouseRightPos(), QPointF(0.24, 0.72));
  EXPECT_EQ(store->closeBehavior(), "ask");
  EXPECT_EQ(store->defaultControlMode(), ControlMode::Gesture);
  EXPECT_EQ(store->dismissedUpdateVersion(), "2.8.0");
  // The order of the file is kept, not sorted by name, and null reads as an empty date.
  EXPECT_EQ(store->popupSeenDates(), (QList<std::pair<QString, QString>>{{"b", ""}, {"a", "2026-03-01"}}));
  EXPECT_EQ(store->dismissedNotices(), (QStringList{"n1", "7"}));
  EXPECT_FALSE(store->hostAutoStart());
  const StreamConfig config = store->streamConfig();
  EXPECT_EQ(config.width, 7680) << "not clamped when read";
  EXPECT_EQ(config.height, 1080);
  EXPECT_EQ(config.fps, 59);
  EXPECT_EQ(config.codec, VideoCodecOption::Auto);
  EXPECT_FALSE(config.chroma444);
  ASSERT_EQ(store->devices().size(), 2) << "elements that are no objects are skipped";
  EXPECT_EQ(store->devices().at(0).hostPort, 23801);
  EXPECT_EQ(store->devices().at(1).name, "Windows 主机");

  // Loading itself passes the setting on to the engine, once, without a setter being called.
  const auto relays = engine_.callsOf("setForceRelay");
  ASSERT_EQ(relays.size(), 1);
  EXPECT_EQ(relays.at(0).arguments.toMap().value("forceRelay"), 1);
}

TEST_F(LocalStoreTest, WritesItsKeysInOrderWithEverySecretSealed) {
  const auto store = loadedStore();
  store->updateNetworkSettings("123456789", "typed-password");
  store->setAuthSession("account-token", "13800000000", "小明");
  store->recordConnection("书房", "987 654 321", "", 23800, true, "device-password");
  // No host password was set, so the store makes one up. It cannot be empty: searching the file
  // for an empty text below would give 0, not npos, and fail.
  const QString hostPassword = store->hostPassword();
  flush(*store);

  const std::string text = stateText();
  EXPECT_EQ(text.find('\n'), std::string::npos) << "written without indentation";
  const Json file = Json::parse(text);
  std::vector<std::string> keys;
  for (const auto& [key, value] : file.items()) keys.push_back(key);
  const std::vector<std::string> expected = {"themeMode",
                                             "useP2pMode",
                                             "lanIp",
                                             "lanPort",
                                             "lastDeviceId",
                                             "lastPassword",
                                             "authToken",
                                             "authPhone",
                                             "authNickname",
                                             "acceptedTermsVersion",
                                             "dismissedNotices",
                                             "popupSeenDates",
                                             "dismissedUpdateVersion",
                                             "defaultControlMode",
                                             "touchpadSensitivity",
                                             "showLocalCursor",
                                             "forceRelay",
                                             "virtualMouseLeftPos",
                                             "virtualMouseRightPos",
                                             "hostDeviceId",
                                             "hostPassword",
                                             "hostUdpPort",
                                             "hostAutoStart",
                                             "closeBehavior",
                                             "vddPlugCmd",
                                             "vddUnplugCmd",
                                             "streamConfig",
                                             "devices"};
  EXPECT_EQ(keys, expected);
  std::vector<std::string> deviceKeys;
  for (const auto& [key, value] : file["devices"][0].items()) deviceKeys.push_back(key);
  EXPECT_EQ(deviceKeys, (std::vector<std::string>{"id", "name", "isP2p", "hostIp", "hostPort", "deviceId",
                                                  "password", "favorite", "lastConnectedMs"}));
  std::vector<std::string> configKeys;
  for (const auto& [key, value] : file["streamConfig"].items()) configKeys.push_back(key);
  EXPECT_EQ(configKeys, (std::vector<std::string>{"width", "height", "fps", "bitrateKbps", "codec", "hdrMode",
                                                  "screenOff", "chroma444"}));

  const std::pair<Json, QString> secrets[] = {{file["lastPassword"], "typed-password"},
                                              {file["authToken"], "account-token"},
                                              {file["hostPassword"], hostPassword},
                                              {file["devices"][0]["password"], "device-password"}};
  for (const auto& [stored, plain] : secrets) {
    const QString form = QString::fromStdString(stored.get<std::string>());
    ASSERT_TRUE(form.startsWith(kSealed)) << form.toStdString();
    EXPECT_EQ(EngineDouble::open(form.mid(kSealed.size())), plain);
    EXPECT_EQ(text.find(plain.toStdString()), std::string::npos) << "in the clear: " << plain.toStdString();
  }
  EXPECT_EQ(file["hostDeviceId"].get<std::string>().size(), 9u);
  EXPECT_EQ(file["authNickname"], "小明");
  // Masked with all, the value must be exactly read and write for the owner, with nothing for
  // group or others.
  EXPECT_EQ(std::filesystem::status(statePath()).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);

  const auto again = loadedStore();
  EXPECT_EQ(again->lastPassword(), "typed-password");
  EXPECT_EQ(again->authToken(), "account-token");
  EXPECT_EQ(again->hostPassword(), hostPassword);
  EXPECT_EQ(again->devices().at(0).password, "device-password");
}

TEST_F(LocalStoreTest, SealsAPlainSecretAtOnceAndDropsOneThatCannotBeOpened) {
  writeState(R"({"lastPassword":"from-an-old-file"})");
  const auto resealed = loadedStore();
  EXPECT_EQ(resealed->lastPassword(), "from-an-old-file");
  EXPECT_EQ(state()["lastPassword"], (kSealed + EngineDouble::seal("from-an-old-file")).toStdString())
      << "saved by init itself";

  // Has the prefix, but "-" is not in the base64 alphabet, so open() gives up and the engine
  // answers with an empty text.
  const std::string unopenable = R"({"authToken":"enc:v1:not-sealed-by-this-engine"})";
  writeState(unopenable);
  const auto store = loadedStore();
  EXPECT_EQ(store->authToken(), "");
  EXPECT_EQ(stateText(), unopenable) << "no save follows";
}

TEST_F(LocalStoreTest, ALockedKeyStoreCostsNoSealedSecret) {
  const std::string sealedFile =
      Json{{"lastPassword", (kSealed + EngineDouble::seal("typed")).toStdString()},
           {"authToken", (kSealed + EngineDouble::seal("token")).toStdString()},
           {"hostPassword", (kSealed + EngineDouble::seal("4711081")).toStdString()},
           {"devices",
            {{{"id", "p2p:111222333"},
              {"isP2p", true},
              {"password", (kSealed + EngineDouble::seal("dev")).toStdString()}}}}}
          .dump();
  writeState(sealedFile);
  const Json before = state();
  engine_.keyStoreLocked = true;
  {
    const auto store = loadedStore();
    EXPECT_EQ(store->authToken(), "");
    store->setThemeMode(ThemeMode::Light);
    // The device is known already, and the empty password leaves its sealed one alone; the next
    // call adds a device whose password cannot be sealed now.
    store->recordConnection("", "111 222 333", "", 23800, true, "");
    store->recordConnection("新", "444555666", "", 23800, true, "unsealable");
    flush(*store);
  }
  const Json during = state();
  EXPECT_EQ(during["themeMode"], "light");
  for (const char* key : {"lastPassword", "authToken", "hostPassword"}) {
    EXPECT_EQ(during[key], before[key]) << key << " is written back unchanged";
  }
  ASSERT_EQ(during["devices"].size(), 2u);
  // The new device went to the front, so the one that was at 0 is now at 1.
  EXPECT_EQ(during["devices"][1]["password"], before["devices"][0]["password"]);
  EXPECT_EQ(during["devices"][0]["password"], "") << "a secret that cannot be sealed is left out";
  EXPECT_EQ(stateText().find("unsealable"), std::string::npos);

  engine_.keyStoreLocked = false;
  const auto unlocked = loadedStore();
  EXPECT_EQ(unlocked->lastPassword(), "typed");
  EXPECT_EQ(unlocked->authToken(), "token");
  EXPECT_EQ(unlocked->hostPassword(), "4711081");
  EXPECT_EQ(unlocked->devices().at(1).password, "dev");

  // Locked again after opening: nothing can be sealed anew, so a secret equal to its form in the
  // file shows that the store kept that form along with the plain text.
  engine_.keyStoreLocked = true;
  unlocked->setAuthSession("replaced-token", "", "");
  flush(*unlocked);
  EXPECT_EQ(state()["authToken"], "") << "a secret that was replaced is not brought back";
  EXPECT_EQ(state()["lastPassword"], before["lastPassword"])
      << "one that was opened and kept is written again";
}

TEST_F(LocalStoreTest, KeepsADamagedFileAsideBeforeItIsReplaced) {
  // Nested deeper than any state file is, text that would take the stack whole to read.
  const std::string deep = R"({"lanIp":)" + std::string(100'000, '[') + std::string(100'000, ']') + "}";
  // Cut off in the middle, an array instead of an object, a number of the wrong type, and nesting
  // 100,000 deep.
  const std::string damaged[] = {R"({"themeMode":"dark",)", R"([1,2,3])",
                                 R"({"themeMode":"dark","lanPort":"x","hostUdpPort":30000})", deep};
  for (const std::string& text : damaged) {
    // Copies from the round before would spoil the count of one below.
    for (const auto& old : keptAside()) std::filesystem::remove(old);
    writeState(text);
    const auto store = std::make_unique<LocalStore>(RemoteEngine(), [this] { return now_; });
    QSignalSpy changes(store.get(), &LocalStore::changed);
    await(store->init());
    EXPECT_EQ(changes.count(), 0) << text.substr(0, 80);
    EXPECT_EQ(store->hostUdpPort(), 23800) << "the keys after a malformed number keep their defaults";
    store->setCloseBehavior("tray");
    flush(*store);
    EXPECT_EQ(state()["closeBehavior"], "tray");
    const auto aside = keptAside();
    ASSERT_EQ(aside.size(), 1u) << text.substr(0, 80);
    // The copy must hold the text byte for byte, since the save has just replaced the file it came
    // from.
    EXPECT_EQ(test::readFile(aside.front()), text);
    EXPECT_EQ(std::filesystem::status(aside.front()).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  }
  writeState(R"({"themeMode":"dark","lanPort":"x"})");
  EXPECT_EQ(loadedStore()->themeMode(), ThemeMode::Dark) << "the keys before it are loaded";
}

TEST_F(LocalStoreTest, LoadsAHundredThousandDevicesAtOnceAndOpensTheirPasswordsAfter) {
  constexpr int kDevices = 100'000;
  const auto passwordOf = [](int i) { return QStringLiteral("secret-%1").arg(i); };
  const auto sealedOf = [&](int i) { return (kSealed + EngineDouble::seal(passwordOf(i))).toStdString(); };
  Json devices = Json::array();
  for (int i = 0; i < kDevices; ++i) {
    // Empty passwords and plain ones take no engine to open, sealed ones do.
    const int kind = i % 3;
    // The remainder 0 gives an empty password, 1 a plain one, 2 a sealed one. At the end of the
    // list, 99,997 is therefore plain, 99,998 sealed and the last such, and 99,999 empty; the
    // checks below pick kDevices - 3 and kDevices - 2 for this.
    const std::string password = kind == 0 ? "" : kind == 1 ? passwordOf(i).toStdString() : sealedOf(i);
    devices.push_back({{"id", "lan:10.0.0.1:" + std::to_string(i)}, {"password", password}});
  }
  writeState(Json{{"authToken", (kSealed + EngineDouble::seal("token")).toStdString()}, {"devices", devices}}
                 .dump());
  // Each device's opening waits for the key store, as it does in the engine.
  engine_.hold("dpapiUnprotect", [](const QVariant& arguments) {
    // Opens the text itself to see whose it is, so that only device passwords wait; the token in
    // "authToken" is answered at once.
    return EngineDouble::open(arguments.toMap().value("cipherB64").toString()).startsWith("secret-");
  });

  auto store = std::make_unique<LocalStore>(RemoteEngine(), [this] { return now_; });
  QSignalSpy changes(store.get(), &LocalStore::changed);
  const Pending<void> loading = store->init();
  // Succeeds though the first sealed password is still held, so init() does not wait for the
  // devices' passwords. A list this long may need more than the usual five seconds.
  ASSERT_TRUE(QTest::qWaitFor([&] { return loading.isFinished(); }, 60'000));
  EXPECT_EQ(store->authToken(), "token") << "the first screen's secret comes first";
  QList<SavedDevice> loaded = store->devices();
  ASSERT_EQ(loaded.size(), kDevices);
  EXPECT_EQ(loaded.at(kDevices - 3).password, passwordOf(kDevices - 3)) << "plain";
  EXPECT_EQ(loaded.at(kDevices - 2).password, "") << "not opened yet";
  // 33,333 passwords are sealed, yet a single request is out: the next is made when this one is
  // answered.
  EXPECT_EQ(engine_.waiting(), 1) << "one opening at a time";
  // The plain passwords made the store save at once: those sealed, the others as the file held them.
  Json saved = state();
  ASSERT_EQ(saved["devices"].size(), size_t(kDevices));
  EXPECT_EQ(saved["devices"][kDevices - 3]["password"], sealedOf(kDevices - 3));
  // Not opened yet, so the store has no plain text to seal; it must carry the sealed form over or
  // this password would be lost.
  EXPECT_EQ(saved["devices"][kDevices - 2]["password"], sealedOf(kDevices - 2));

  changes.clear();
  // Answers the one waiting call and ends the hold, so the remaining openings are answered as they
  // come.
  engine_.release();
  // The last one opened, the last sealed, is told in the same turn.
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return store->devices().at(kDevices - 2).password == passwordOf(kDevices - 2); }, 60'000));
  EXPECT_GE(changes.count(), 1);
  loaded = store->devices();
  for (int i = 0; i < kDevices; ++i) {
    if (loaded.at(i).password != (i % 3 == 0 ? QString() : passwordOf(i))) {
      ADD_FAILURE() << "device " << i << " has " << loaded.at(i).password.toStdString();
      break;
    }
  }
  store->setThemeMode(ThemeMode::Dark);
  flush(*store);
  saved = state();
  ASSERT_EQ(saved["devices"].size(), size_t(kDevices));
  EXPECT_EQ(saved["devices"][kDevices - 2]["password"], sealedOf(kDevices - 2));
  EXPECT_EQ(saved["devices"][0]["password"], "");
  EXPECT_TRUE(keptAside().empty());
}

TEST_F(LocalStoreTest, APasswordGivenBeforeItsOpeningStands) {
  const auto sealedOf = [](const char* plain) { return (kSealed + EngineDouble::seal(plain)).toStdString(); };
  writeState(Json{{"devices",
                   {{{"id", "p2p:111222333"}, {"isP2p", true}, {"password", sealedOf("old")}},
                    {{"id", "p2p:444555666"}, {"isP2p", true}, {"password", sealedOf("kept")}},
                    {{"id", "p2p:777888999"}, {"isP2p", true}, {"password", sealedOf("moved")}}}}}
                 .dump());
  // All openings wait, so loading ends with three devices whose passwords look empty.
  engine_.hold("dpapiUnprotect");
  const auto store = loadedStore();
  // Typed while the old password still waits to be opened; a late answer must not overwrite it.
  store->recordConnection("", "111222333", "", 23800, true, "typed");
  // Both with the password they were shown: none yet.
  SavedDevice renamed = store->devices().at(1);
  renamed.name = "书房";
  // The copy carries an empty password because none was open yet. The store must not take that for
  // clearing it, as it would if the password had been shown.
  store->upsertDevice(renamed);
  SavedDevice recoded = store->devices().at(2);
  recoded.id = "p2p:123123123";
  recoded.deviceId = "123123123";
  // Moves the entry to another id while its opening is under way or still to come; the answer has
  // to find the device under the new one.
  store->rekeyDevice("p2p:777888999", recoded);
  engine_.release();
  flush(*store);
  EXPECT_EQ(store->devices().at(0).password, "typed");
  EXPECT_EQ(store->devices().at(1).password, "kept");
  EXPECT_EQ(store->devices().at(2).password, "moved") << "opened under its new code";
  const Json written = state()["devices"];
  EXPECT_EQ(written[0]["password"], sealedOf("typed"));
  EXPECT_EQ(written[1]["password"], sealedOf("kept"));
  EXPECT_EQ(written[2]["id"], "p2p:123123123");
  EXPECT_EQ(written[2]["password"], sealedOf("moved")) << "goes with the device to its new code";
}

TEST_F(LocalStoreTest, ASecretClearedWhileItIsSealedLeavesTheFile) {
  const SavedDevice device{.id = "p2p:111222333", .isP2p = true, .deviceId = "111222333", .password = "pw"};
  // Each case runs the same race: a secret is being sealed, is cleared, and then its sealed form
  // arrives. Were that form stored or remembered, a cleared secret would come back to the file.
  struct Case {
    const char* name;
    QString held;  ///< The secret whose sealing waits while it is cleared.
    std::function<void(LocalStore&)> clear;
    std::function<Json(const Json&)> written;
  };
  const auto devicePassword = [](const Json& file) { return file["devices"][0]["password"]; };
  const Case cases[] = {
      {"signed out", "T", [](LocalStore& store) { store.setAuthSession({}, {}, {}); },
       [](const Json& file) { return file["authToken"]; }},
      {"password cleared", "pw",
       [&](LocalStore& store) {
         // The device is shown with "pw" here, so an empty password is a real clearing, unlike the
         // one of a password not opened yet.
         SavedDevice cleared = device;
         cleared.password.clear();
         store.upsertDevice(cleared);
       },
       devicePassword},
      {"removed and saved again without it", "pw",
       [&](LocalStore& store) {
         // The new entry has the same id, so a sealed form remembered by id could return with it.
         store.removeDevice(device.id);
         SavedDevice bare = device;
         bare.password.clear();
         store.upsertDevice(bare);
       },
       devicePassword},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    // Each round starts without a file, or the devices and token of the last one would be loaded.
    std::filesystem::remove(statePath());
    const auto store = loadedStore();
    store->setAuthSession("T", "13800000000", "小明");
    store->upsertDevice(device);
    flush(*store);
    engine_.hold("dpapiProtect", [&](const QVariant& arguments) {
      // The predicate refers to this round's case; release() drops it before the round ends.
      return arguments.toMap().value("plain").toString() == test.held;
    });
    store->setThemeMode(ThemeMode::Dark);
    ASSERT_EQ(engine_.waiting(), 1);
    test.clear(*store);
    engine_.release();
    flush(*store);
    // One pass more, as a form remembered by mistake might reach the file only with the next save.
    store->setThemeMode(ThemeMode::Light);
    flush(*store);
    EXPECT_EQ(test.written(state()), "");
    EXPECT_FALSE(QString::fromStdString(stateText()).contains(kSealed + EngineDouble::seal(test.held)));
    // A fresh store still has the token unless signing out was the case, so clearing one secret
    // left the other alone.
    EXPECT_EQ(loadedStore()->authToken(), test.held == "T" ? "" : "T");
  }
}

TEST_F(LocalStoreTest, APasswordOpenedDuringASaveIsWrittenAsTheFileHeldIt) {
  const std::string sealedKept = (kSealed + EngineDouble::seal("kept")).toStdString();
  writeState(Json{{"devices",
                   {{{"id", "p2p:111222333"}, {"isP2p", true}, {"password", ""}},
                    {{"id", "p2p:444555666"}, {"isP2p", true}, {"password", sealedKept}}}}}
                 .dump());
  engine_.hold("dpapiUnprotect");
  const auto store = loadedStore();
  SavedDevice first = store->devices().at(0);
  first.password = "typed";
  store->upsertDevice(first);
  flush(*store);
  engine_.hold("dpapiProtect",
               [](const QVariant& arguments) { return arguments.toMap().value("plain") == "typed"; });
  // This pass copies the second device before its password is opened, then the opening comes first.
  const Pending<void> saved = store->acceptTerms();
  // Two calls wait, in this order: the opening of "kept" and the sealing of "typed". release()
  // answers the oldest first, so the password is opened while the pass still works with a copy
  // that lacks it.
  ASSERT_EQ(engine_.waiting(), 2);
  engine_.release();
  await(saved);
  EXPECT_EQ(store->devices().at(1).password, "kept");
  // The copy's password is empty, so what is written has to come from the sealed form, not from
  // that field.
  EXPECT_EQ(state()["devices"][1]["password"], sealedKept);
}

/// What the application tells its objects as its event loop ends.
void quit() {
  // aboutToQuit is a private signal, which other code cannot emit, so it is invoked by name.
  // Directly connected slots have run by the time this returns.
  ASSERT_TRUE(QMetaObject::invokeMethod(QCoreApplication::instance(), "aboutToQuit"));
}

TEST_F(LocalStoreTest, QuittingFinishesTheSaveStillSealingAndGoingWaitsForNothing) {
  auto store = loadedStore();
  engine_.hold("dpapiProtect");
  store->updateNetworkSettings("123456789", "typed");
  ASSERT_EQ(engine_.waiting(), 1);
  store->setThemeMode(ThemeMode::Dark);
  // The key store answers only once quitting has begun.
  QTimer::singleShot(0, [this] { engine_.release(); });
  // The timer fires only if the store runs the event loop while it handles the signal; without
  // that the sealing would not be answered.
  quit();
  const std::string sealedTyped = (kSealed + EngineDouble::seal("typed")).toStdString();
  EXPECT_EQ(state()["lastPassword"], sealedTyped);
  EXPECT_EQ(state()["themeMode"], "dark") << "the change made during the save";

  // As in the app, the engine answers no more by the time the store goes.
  engine_.hold("dpapiProtect");
  // Starts a pass that will get no answer, as nothing releases the engine after this.
  store->setCloseBehavior("tray");
  ASSERT_EQ(engine_.waiting(), 1);
  QObject events;
  bool eventRan = false;
  // The timer is due at once, so an event loop run by the destructor would set the flag.
  QTimer::singleShot(0, &events, [&] { eventRan = true; });
  store.reset();
  EXPECT_FALSE(eventRan) << "going runs no event loop";
  EXPECT_EQ(state()["closeBehavior"], "tray");
  EXPECT_EQ(state()["lastPassword"], sealedTyped);
}

TEST_F(LocalStoreTest, GoingWhileTheKeyStoreIsHeldKeepsNoSecretClearedOrChanged) {
  auto store = loadedStore();
  store->setAuthSession("account-token", "13800000000", "小明");
  store->updateNetworkSettings("123456789", "typed");
  store->recordConnection("书房", "987654321", "", 23800, true, "kept");
  store->recordConnection("客厅", "111222333", "", 23800, true, "old");
  flush(*store);
  const Json before = state();
  engine_.hold("dpapiProtect");
  store->setAuthSession("", "", "");  // signs out
  // The pass for the sign-out is stuck, so the two changes after it are not sealed before the
  // store goes.
  ASSERT_EQ(engine_.waiting(), 1);
  store->updateNetworkSettings("123456789", "");
  store->recordConnection("客厅", "111222333", "", 23800, true, "new");
  store.reset();

  // This is the destructor's file: cleared secrets are empty, unchanged ones keep the sealed form
  // of before, and a changed one is empty, since its plain text must not be written and its old
  // form is out of date.
  const Json file = state();
  EXPECT_EQ(file["authToken"], "");
  EXPECT_EQ(file["authPhone"], "");
  EXPECT_EQ(file["lastPassword"], "");
  EXPECT_EQ(file["hostPassword"], before["hostPassword"]) << "unchanged, as the file held it";
  ASSERT_EQ(file["devices"].size(), 2u);
  EXPECT_EQ(file["devices"][0]["id"], "p2p:111222333");
  EXPECT_EQ(file["devices"][0]["password"], "") << "changed: never in plain text";
  EXPECT_EQ(file["devices"][1]["password"], before["devices"][1]["password"]);
  EXPECT_FALSE(QString::fromStdString(stateText()).contains(u"\"new\""));
}

TEST_F(LocalStoreTest, PasswordsOpenedAfterLoadingAreToldWhileOthersStillWait) {
  const auto sealedOf = [](const char* plain) { return (kSealed + EngineDouble::seal(plain)).toStdString(); };
  writeState(Json{{"devices",
                   {{{"id", "p2p:111222333"}, {"isP2p", true}, {"password", sealedOf("first")}},
                    {{"id", "p2p:444555666"}, {"isP2p", true}, {"password", sealedOf("second")}}}}}
                 .dump());
  engine_.hold("dpapiUnprotect", [](const QVariant& arguments) {
    return EngineDouble::open(arguments.toMap().value("cipherB64").toString()) == "second";
  });
  auto store = std::make_unique<LocalStore>(RemoteEngine(), [this] { return now_; });
  QSignalSpy changes(store.get(), &LocalStore::changed);
  await(store->init());
  changes.clear();
  // Had the store saved its news until the whole list was open, no signal could come while
  // "second" is held.
  ASSERT_TRUE(QTest::qWaitFor([&] { return changes.count() == 1; }, 1000));
  EXPECT_EQ(store->devices().at(0).password, "first");
  EXPECT_EQ(engine_.waiting(), 1);
  engine_.release();
  ASSERT_TRUE(QTest::qWaitFor([&] { return changes.count() == 2; }, 1000));
  EXPECT_EQ(store->devices().at(1).password, "second");
}

TEST_F(LocalStoreTest, AFailedWriteLeavesTheGoodFileAlone) {
  const auto store = loadedStore();
  store->setThemeMode(ThemeMode::Dark);
  flush(*store);
  const std::string good = stateText();
  // A directory now has the name that the store writes to before it replaces the state file, so
  // the write fails while the good file is untouched.
  std::filesystem::create_directory(statePath().string() + ".tmp");
  store->setThemeMode(ThemeMode::Light);
  // The pass ends although nothing was written; a failed save must not leave its caller waiting.
  flush(*store);
  EXPECT_EQ(stateText(), good);
  std::filesystem::remove(statePath().string() + ".tmp");
  store->setCloseBehavior("exit");
  flush(*store);
  EXPECT_EQ(state()["themeMode"], "light") << "the next change writes everything";
}

TEST_F(LocalStoreTest, ChangesDuringASaveCostOneMorePass) {
  const auto store = loadedStore();
  engine_.hold("dpapiProtect");
  store->setThemeMode(ThemeMode::Dark);  // the pass that waits for sealing
  // No password or token was given to this fresh store, which leaves the host password it makes
  // up. One sealing therefore stands for one pass, and the count below relies on it.
  ASSERT_EQ(engine_.waiting(), 1);
  store->setCloseBehavior("tray");
  store->setDismissedUpdateVersion("3.0.0");
  EXPECT_EQ(engine_.waiting(), 1) << "one writer at a time";
  engine_.release();
  // The flush asks for the third change, the accepted terms, and shares the second pass with the
  // other two.
  flush(*store);
  EXPECT_EQ(engine_.callsOf("dpapiProtect").size(), 2) << "the held pass and one more for all three changes";
  EXPECT_EQ(state()["acceptedTermsVersion"], 2);
  EXPECT_EQ(state()["closeBehavior"], "tray");
  EXPECT_EQ(state()["dismissedUpdateVersion"], "3.0.0");
}

TEST_F(LocalStoreTest, ASaveTakesTheDevicesAsTheyStandWhenItReachesThem) {
  const auto store = loadedStore();
  store->updateNetworkSettings("123456789", "typed");
  flush(*store);
  // The positions compared below must come from this save only.
  engine_.forgetCalls();
  // The device comes in while the engine is sealing "typed", and just once, as the list is no
  // longer empty afterwards. The pass under way has then not reached the devices yet.
  engine_.answer("dpapiProtect", [&](const QVariant& arguments) {
    const QString plain = arguments.toMap().value("plain").toString();
    // Added while the pass seals the named secrets.
    if (plain == "typed" && store->devices().isEmpty())
      store->recordConnection("书房", "987654321", "", 23800, true, "device-password");
    return MethodAnswer::of(EngineDouble::seal(plain));
  });
  store->setThemeMode(ThemeMode::Dark);
  flush(*store);
  QStringList sealed;
  for (const auto& call : engine_.callsOf("dpapiProtect"))
    sealed.append(call.arguments.toMap().value("plain").toString());
  ASSERT_GE(sealed.count("typed"), 2);
  // The change also brings a second pass, so "typed" is sealed again. The order wanted is typed,
  // device-password, typed; had the pass copied the devices at its start, the device's password
  // would come after both.
  EXPECT_LT(sealed.indexOf("device-password"), sealed.lastIndexOf("typed"))
      << "sealed by the pass during which it came, not one pass later: " << sealed.join(", ").toStdString();
}

TEST_F(LocalStoreTest, RecordsConnectionsNewestFirst) {
  const auto store = loadedStore();
  // The spaces and the tab go, at the ends and inside, which leaves the code 123456789 in id and
  // deviceId.
  store->recordConnection("书房电脑", " 123 456\t789 ", "", 23800, true, "first");
  store->recordConnection("NAS", "", "192.168.1.20", 23800, false, "");
  ASSERT_EQ(store->devices().size(), 2);
  EXPECT_EQ(store->devices().at(0).id, "lan:192.168.1.20:23800");
  SavedDevice code = store->devices().at(1);
  EXPECT_EQ(code.id, "p2p:123456789");
  EXPECT_EQ(code.deviceId, "123456789");
  EXPECT_EQ(code.lastConnectedMs, now_.toMSecsSinceEpoch());

  store->toggleFavorite("p2p:123456789");
  now_ = now_.addSecs(60);
  // This name is a generic one with the code behind it, as opposed to "客厅" below, which replaces
  // the stored name.
  store->recordConnection("远程主机 123456789", "123456789", "", 23800, true, "");
  code = store->devices().at(0);
  EXPECT_EQ(code.id, "p2p:123456789") << "moved to the front";
  EXPECT_EQ(code.name, "书房电脑") << "the placeholder does not replace the user's name";
  EXPECT_EQ(code.password, "first") << "an empty password keeps the stored one";
  EXPECT_TRUE(code.favorite);
  EXPECT_EQ(code.lastConnectedMs, now_.toMSecsSinceEpoch());
  store->recordConnection("客厅", "123456789", "", 23800, true, "second");
  EXPECT_EQ(store->devices().at(0).name, "客厅");
  EXPECT_EQ(store->devices().at(0).password, "second");

  // The device is made a favourite so that the limit is tried on one. With 19 more codes there are
  // 2 + 19 = 21 devices for 20 places, and this one is the oldest.
  store->toggleFavorite("lan:192.168.1.20:23800");
  for (int i = 0; i < 19; ++i) {
    now_ = now_.addSecs(60);
    store->recordConnection("", QString::number(100000000 + i), "", 23800, true, "");
  }
  const auto devices = store->devices();
  ASSERT_EQ(devices.size(), 20);
  EXPECT_FALSE(std::ranges::any_of(devices, [](const SavedDevice& d) { return d.id.startsWith("lan:"); }))
      << "the oldest goes, favourite or not";
}

TEST_F(LocalStoreTest, KeepsNoticeMarksWithinTheirLimits) {
  const auto store = loadedStore();
  for (int i = 0; i < 33; ++i) store->markNoticeDismissed(QStringLiteral("n%1").arg(i));
  // A repeated mark adds nothing; as a new entry it would have pushed out n1.
  store->markNoticeDismissed("n32");
  EXPECT_EQ(store->dismissedNotices().size(), 32);
  EXPECT_EQ(store->dismissedNotices().front(), "n1");
  EXPECT_FALSE(store->isNoticeDismissed("n0"));
  EXPECT_TRUE(store->isNoticeDismissed("n32"));
  EXPECT_FALSE(store->isNoticeDismissed(""));

  // Fills all 64 places, p0 to p63, with the date 2026-03-07.
  for (int i = 0; i < 64; ++i) store->markPopupSeenToday(QStringLiteral("p%1").arg(i));
  EXPECT_TRUE(store->isPopupSeenToday("p0"));
  now_ = now_.addDays(1);
  EXPECT_FALSE(store->isPopupSeenToday("p0"));
  // Only the date of p0 changes, not its place at the front, so p64 as the 65th entry pushes it
  // out in spite of its newer date.
  store->markPopupSeenToday("p0");
  store->markPopupSeenToday("p64");
  const auto seen = store->popupSeenDates();
  ASSERT_EQ(seen.size(), 64);
  using Seen = std::pair<QString, QString>;
  EXPECT_EQ(seen.front(), Seen("p1", "2026-03-07")) << "p0 kept its place, and went first";
  EXPECT_EQ(seen.back(), Seen("p64", "2026-03-08"));
}

TEST_F(LocalStoreTest, MakesUpAMissingHostIdentity) {
  // The code has five digits instead of nine and is replaced; the password is kept with its seven
  // digits, though a newly made one has six.
  writeState(R"({"hostDeviceId":"12345","hostPassword":"7654321","hostUdpPort":40000})");
  const auto store = loadedStore();
  const QString code = store->hostDeviceId();
  EXPECT_EQ(code.size(), 9);
  EXPECT_TRUE(std::ranges::all_of(code, [](QChar c) { return c.isDigit(); }));
  EXPECT_EQ(store->hostDeviceId(), code) << "kept once made";
  EXPECT_EQ(store->hostPassword(), "7654321");
  const QString fresh = store->refreshHostPassword();
  EXPECT_EQ(fresh.size(), 6);
  EXPECT_EQ(store->hostPassword(), fresh);

  // Ports are brought into 1024 to 65535: 80 goes up, 70000 comes down.
  store->updateHostSettings({.hostUdpPort = 80});
  EXPECT_EQ(store->hostUdpPort(), 1024);
  store->updateHostSettings({.hostUdpPort = 70000, .vddPlugCmd = "plug"});
  EXPECT_EQ(store->hostUdpPort(), 65535);
  EXPECT_EQ(store->vddPlugCmd(), "plug");
  flush(*store);
  EXPECT_EQ(state()["hostDeviceId"], code.toStdString());
}

TEST_F(LocalStoreTest, WithoutAFilesFolderNothingIsWritten) {
  // Cleared before the store asks for it in init(); the double reads the field at call time.
  engine_.filesDir.clear();
  const auto store = loadedStore();
  store->setThemeMode(ThemeMode::Dark);
  // Finishes without a file, so code that awaits a save is not left hanging.
  flush(*store);
  EXPECT_TRUE(std::filesystem::is_empty(folder_.path()));
  // No secret is sealed when there is no file to put it in.
  EXPECT_TRUE(engine_.callsOf("dpapiProtect").isEmpty());
}

}  // namespace
}  // namespace quorvane::app
