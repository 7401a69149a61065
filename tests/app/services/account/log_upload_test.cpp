#include <sqlite3.h>

#include <csignal>

#include "account_fixture.h"
#include "app/services/auto_log_uploader.h"
#include "app/services/host_log_ring.h"

namespace quorvane::test {
namespace {

using app::AutoLogUploader;

struct StoredUpload {
  QString note;
  QString content;
};

/// What the service keeps of the uploads, oldest first.
std::vector<StoredUpload> uploadsIn(const std::filesystem::path& folder) {
  sqlite3* database = nullptr;
  std::vector<StoredUpload> uploads;
  if (sqlite3_open_v2((folder / "service.sqlite").c_str(), &database, SQLITE_OPEN_READONLY, nullptr) ==
      SQLITE_OK) {
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(database, "SELECT note, content FROM log_uploads ORDER BY rowid", -1, &statement,
                       nullptr);
    while (statement != nullptr && sqlite3_step(statement) == SQLITE_ROW) {
      const auto text = [statement](int column) {
        return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, column)));
      };
      uploads.push_back({text(0), text(1)});
    }
    sqlite3_finalize(statement);
  }
  sqlite3_close(database);
  return uploads;
}

/// A signed-in app that has accepted the terms, with a host log and a client log the test writes.
class LogUploads : public AccountTest {
 protected:
  void SetUp() override {
    AccountTest::SetUp();
    engine.answer("readLogs", [this](const QVariant&) { return app::MethodAnswer::of(clientLog); });
    store = openStore();
    store->setAuthSession(qt(token), qt(kPhone), {});
    store->updateNetworkSettings("123456789", "246810");
    await(store->acceptTerms());
    auth = std::make_unique<app::AuthService>(*store, optionsFor(qt(service.url()), kQuick));
    await(auth->init());
    ASSERT_TRUE(auth->isLoggedIn());
    uploader = std::make_unique<AutoLogUploader>(
        *store, *auth, app::RemoteEngine(), [this](qint64 seq) { return hostLog.since(seq); },
        AutoLogUploader::kMinInterval, [this] { return now; });
  }

  bool upload(const QString& reason = QStringLiteral("desktop_session_end")) {
    return await(uploader->uploadIncrementalAfterSession(reason));
  }

  std::string token = service.signUp(kPhone);
  QString clientLog;
  app::HostLogRing hostLog;
  QDateTime now = QDateTime(QDate(2026, 3, 9), QTime(20, 0));
  std::unique_ptr<app::LocalStore> store;
  std::unique_ptr<app::AuthService> auth;
  std::unique_ptr<AutoLogUploader> uploader;
};

const QString kHead = QStringLiteral("version=2.7.2 (build 11) | platform=linux");

TEST_F(LogUploads, SendOnlyTheLinesThatCameSinceTheLastUpload) {
  hostLog.append("[Host] started");
  hostLog.append("[Host] Graceful Disconnect received");
  clientLog = "[P2P] pairing\n[P2P] connected";
  ASSERT_TRUE(upload());
  ASSERT_EQ(uploadsIn(service.dataFolder()).size(), 1u);
  EXPECT_EQ(uploadsIn(service.dataFolder())[0].note, QStringLiteral("auto:desktop_session_end"));
  EXPECT_EQ(uploadsIn(service.dataFolder())[0].content,
            QStringList({kHead, "=== Host Logs (incremental) ===", "[Host] started",
                         "[Host] Graceful Disconnect received",
                         "=== Client Logs (incremental) ===", "[P2P] pairing\n[P2P] connected"})
                .join('\n'));

  hostLog.append("[Host] Client idle >15s");
  clientLog += "\n[P2P] disconnected";
  now = now.addSecs(14);
  EXPECT_FALSE(upload()) << "too soon after the last one";
  now = now.addSecs(1);
  ASSERT_TRUE(upload(" "));
  ASSERT_EQ(uploadsIn(service.dataFolder()).size(), 2u);
  EXPECT_EQ(uploadsIn(service.dataFolder())[1].note, QStringLiteral("auto:session_end"));
  EXPECT_EQ(uploadsIn(service.dataFolder())[1].content,
            QStringList({kHead, "=== Host Logs (incremental) ===", "[Host] Client idle >15s",
                         "=== Client Logs (incremental) ===", "[P2P] disconnected"})
                .join('\n'));

  now = now.addSecs(60);
  EXPECT_FALSE(upload()) << "nothing new";
  hostLog.append("[Host] idle");
  EXPECT_TRUE(upload()) << "nothing new did not start the gap";
  EXPECT_EQ(uploadsIn(service.dataFolder()).back().content,
            QStringList({kHead, "=== Host Logs (incremental) ===", "[Host] idle"}).join('\n'));
}

TEST_F(LogUploads, CarryNoPasswordOrToken) {
  clientLog =
      QStringLiteral("[Auth] token %1 kept\n[Host] password 246810 set\n[P2P] connect password=999000&id=1")
          .arg(qt(token));
  hostLog.append(QStringLiteral("[Host] registering with Bearer %1").arg(qt(token)));
  ASSERT_TRUE(upload());
  const QString sent = uploadsIn(service.dataFolder()).at(0).content;
  for (const QString& secret : {qt(token), QStringLiteral("246810"), QStringLiteral("999000")}) {
    EXPECT_FALSE(sent.contains(secret)) << sent.toStdString();
  }
  EXPECT_TRUE(sent.contains("[Host] password *** set"));
}

TEST_F(LogUploads, SendTheSameLinesAgainAfterAFailedUpload) {
  hostLog.append("[Host] one");
  service.process().signal(SIGSTOP);
  EXPECT_FALSE(upload());
  service.process().signal(SIGCONT);
  hostLog.append("[Host] two");
  ASSERT_TRUE(upload()) << "a failure does not start the gap";
  EXPECT_TRUE(uploadsIn(service.dataFolder()).back().content.endsWith("[Host] one\n[Host] two"));
}

TEST_F(LogUploads, WaitForTheTermsAndASignedInUser) {
  hostLog.append("[Host] one");
  {
    auto fresh = std::make_unique<app::LocalStore>(app::RemoteEngine());
    AutoLogUploader early(*fresh, *auth, app::RemoteEngine(),
                          [this](qint64 seq) { return hostLog.since(seq); });
    EXPECT_FALSE(await(early.uploadIncrementalAfterSession("x"))) << "terms not accepted";
  }
  await(auth->logout());
  EXPECT_FALSE(upload());
  EXPECT_TRUE(uploadsIn(service.dataFolder()).empty());
}

}  // namespace
}  // namespace quorvane::test
