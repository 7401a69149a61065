#include <QSignalSpy>

#include "account_fixture.h"
#include "app/services/file_request_socket.h"
#include "app/services/service_tls.h"
#include "scripted_http_server.h"
#include "service/clients.h"
#include "support/web/scripted_web_server.h"

namespace quorvane::test {
namespace {

using app::AuthService;
using Mode = ScriptedHttpServer::Mode;

constexpr const char* kSessionReply = R"({"token":"t-1","user":{"phone":"13812345678","nickname":"小林"}})";

TEST_F(AccountTest, RegistersThroughTheCaptchaThenSignsInAndListsTheAccountsComputers) {
  auto store = openStore();
  auto auth = clientOf(*store);
  EXPECT_FALSE(auth->isLoggedIn());

  EXPECT_EQ(failureOf(auth->registerAccount(kPhone, RunningService::kPassword, " 小林 ", "")),
            QStringLiteral("请先完成滑块验证"))
      << "the service asks for the slider first";
  EXPECT_EQ(failureOf(auth->registerAccount(kPhone, RunningService::kPassword, " 小林 ", passCaptcha())),
            std::nullopt);
  ASSERT_TRUE(auth->isLoggedIn());
  EXPECT_EQ(auth->user()->displayName(), QStringLiteral("小林"));
  EXPECT_EQ(store->authToken(), auth->token());
  EXPECT_EQ(store->authPhone(), QString(kPhone));

  // The computer that registers with the account is listed once the client asks again.
  SignalingClient host(service);
  host.send(registration(auth->token().toStdString()));
  ASSERT_TRUE(host.isQuiet());
  ASSERT_TRUE(QTest::qWaitFor([&] { return !auth->devicesLoading(); }));
  await(auth->refreshAccountDevices());
  ASSERT_EQ(auth->accountDevices().size(), 1);
  EXPECT_EQ(auth->accountDevices()[0].deviceId, QString(kDevice));
  EXPECT_EQ(auth->accountDevices()[0].deviceName, QStringLiteral("书房"));
  EXPECT_TRUE(auth->accountDevices()[0].online);

  // A second run signs in by password, and the wrong one gets the service's words.
  auto secondStore = openStore();
  auto again = clientOf(*secondStore);
  EXPECT_EQ(failureOf(again->login(kPhone, "wrong password", passCaptcha())),
            QStringLiteral("手机号或密码错误"));
  EXPECT_FALSE(again->isLoggedIn());
  EXPECT_EQ(failureOf(again->login(kPhone, RunningService::kPassword, passCaptcha())), std::nullopt);
  EXPECT_TRUE(again->isLoggedIn());
  EXPECT_NE(again->token(), auth->token());
}

TEST_F(AccountTest, KeepsTheSessionAcrossRunsUntilTheServiceNoLongerKnowsTheToken) {
  const std::string token = service.signUp(kPhone);
  {
    auto store = openStore();
    store->setAuthSession(qt(token), qt(kPhone), {});
    await(store->acceptTerms());
  }
  auto store = openStore();
  auto auth = clientOf(*store);
  EXPECT_FALSE(auth->isLoggedIn()) << "a kept token alone is no session";
  await(auth->init());
  ASSERT_TRUE(auth->isLoggedIn());
  EXPECT_EQ(auth->user()->maskedPhone(), QStringLiteral("138****5678"));

  // Signed out elsewhere: the token has expired. The next read signs out here without a message.
  ASSERT_EQ(service.call("POST", "/api/auth/logout", token).status, 200);
  EXPECT_EQ(failureOf(auth->refreshProfile()), std::nullopt);
  EXPECT_FALSE(auth->isLoggedIn());
  EXPECT_TRUE(auth->token().isEmpty());
  await(store->acceptTerms());  // queued behind the save of the sign-out
  EXPECT_TRUE(openStore()->authToken().isEmpty()) << "the state file forgot it too";
  EXPECT_EQ(failureOf(auth->updateNickname(QStringLiteral("新名字"))), QStringLiteral("请先登录账号"));
}

TEST_F(AccountTest, ChecksANicknameBeforeAskingTheService) {
  auto store = openStore();
  auto auth = clientOf(*store);
  ASSERT_EQ(failureOf(auth->login(kPhone, RunningService::kPassword, passCaptcha())),
            QStringLiteral("手机号或密码错误"));
  service.signUp(kPhone);
  ASSERT_EQ(failureOf(auth->login(kPhone, RunningService::kPassword, passCaptcha())), std::nullopt);

  const QString tooLong = QString(25, QChar(0x5B57));
  for (const QString& refused : {tooLong, QStringLiteral("   ")}) {
    EXPECT_EQ(failureOf(auth->updateNickname(refused)), QStringLiteral("昵称长度需在 1 到 24 个字符之间"))
        << refused.toStdString();
  }
  EXPECT_EQ(failureOf(auth->updateNickname(tooLong.left(24))), std::nullopt);
  EXPECT_EQ(auth->user()->nickname, tooLong.left(24));
  EXPECT_EQ(service.call("GET", "/api/auth/me", auth->token().toStdString()).body.at("user").at("nickname"),
            tooLong.left(24).toStdString());
}

/// A client of a server that misbehaves as the test says.
class MisbehavingService : public AccountTest {
 protected:
  std::unique_ptr<AuthService> clientOfScripted(app::LocalStore& store) {
    return std::make_unique<AuthService>(store, optionsFor(server.url(), kQuick));
  }

  ScriptedHttpServer server;
};

TEST_F(MisbehavingService, NamesEachWayTheServiceFails) {
  auto store = openStore();
  AuthService down(*store, optionsFor(unreachableUrl(), kQuick));
  EXPECT_EQ(failureOf(down.login(kPhone, "x", "v")), app::http_failure::kUnreachable);

  const struct {
    ScriptedHttpServer::Script reply;
    QString text;
  } cases[] = {
      {{.mode = Mode::Silent}, app::http_failure::kTimedOut},
      {{.status = 200, .body = "{\"token\":\"t\"", .mode = Mode::StallBody}, app::http_failure::kTimedOut},
      {{.status = 200, .body = "<html>welcome</html>"}, app::http_failure::kUnreadable},
      {{.status = 200, .body = "[1,2]"}, app::http_failure::kUnreadable},
      {{.status = 200, .body = "{\"user\":\"\xff\xfe\"}"}, app::http_failure::kUnreadable},
      {{.status = 502}, QStringLiteral("请求失败 (502)")},
      {{.status = 401, .body = R"({"error":"手机号或密码错误"})"}, QStringLiteral("手机号或密码错误")},
  };
  auto auth = clientOfScripted(*store);
  for (const auto& [reply, text] : cases) {
    server.on("/api/auth/login", reply);
    EXPECT_EQ(failureOf(auth->login(kPhone, "x", "v")), text) << reply.body.toStdString();
    EXPECT_FALSE(auth->isLoggedIn());
  }
}

TEST_F(MisbehavingService, StartsUpWhenTheProfileReplyStallsHalfWay) {
  auto store = openStore();
  store->setAuthSession("kept", kPhone, {});
  server.on("/api/auth/me", {.status = 200, .body = "{\"token\":", .mode = Mode::StallBody});
  server.on("/api/app/version", {.mode = Mode::Silent});
  server.on("/api/app/popups", {.mode = Mode::Silent});
  auto auth = clientOfScripted(*store);
  EXPECT_EQ(failureOf(auth->init()), std::nullopt);
  EXPECT_FALSE(auth->isLoggedIn());
  EXPECT_EQ(auth->token(), QStringLiteral("kept")) << "a network failure keeps the token for later";
}

TEST_F(MisbehavingService, DropsRepliesThatComeAfterSigningOut) {
  auto store = openStore();
  server.on("/api/auth/login", {.body = kSessionReply});
  server.on("/api/devices",
            {.body = R"({"devices":[{"device_id":"123456789","last_seen_at":5}]})", .mode = Mode::Hold});
  server.on("/api/auth/me", {.body = kSessionReply, .mode = Mode::Hold});
  auto auth = clientOfScripted(*store);
  ASSERT_EQ(failureOf(auth->login(kPhone, "x", "v")), std::nullopt);
  EXPECT_TRUE(auth->devicesLoading()) << "signing in asks for the computers at once";
  (void)auth->refreshAccountDevices();
  const app::Pending<void> profile = auth->refreshProfile();
  ASSERT_TRUE(QTest::qWaitFor([&] { return server.heldCount() == 2; }));
  EXPECT_EQ(server.countOf("/api/devices"), 1) << "no second list while one is asked for";

  await(auth->logout());
  server.release();
  EXPECT_EQ(failureOf(profile), std::nullopt);
  ASSERT_TRUE(QTest::qWaitFor([&] { return server.countOf("/api/auth/logout") == 1; }));
  EXPECT_FALSE(auth->isLoggedIn());
  EXPECT_TRUE(auth->token().isEmpty());
  EXPECT_TRUE(auth->accountDevices().isEmpty());
  EXPECT_FALSE(auth->devicesLoading());
  EXPECT_TRUE(store->authToken().isEmpty());
  EXPECT_EQ(server.requests().last().headers.value("authorization"), "Bearer t-1");
}

// The app may quit while the computers are still asked for: the request fails as the client goes,
// and nobody hears of it, since what would listen may be going too.
TEST_F(MisbehavingService, TellsNobodyOfTheRequestsThatFailAsItGoes) {
  auto store = openStore();
  server.on("/api/auth/login", {.body = kSessionReply});
  server.on("/api/devices", {.body = R"({"devices":[]})", .mode = Mode::Hold});
  auto auth = clientOfScripted(*store);
  ASSERT_EQ(failureOf(auth->login(kPhone, "x", "v")), std::nullopt);
  ASSERT_TRUE(QTest::qWaitFor([&] { return server.heldCount() == 1; }));
  QSignalSpy changed(auth.get(), &app::AuthService::changed);
  auth.reset();
  EXPECT_EQ(changed.count(), 0);
}

TEST_F(MisbehavingService, KeepsTheComputersWhenAListCannotBeRead) {
  auto store = openStore();
  server.on("/api/auth/login", {.body = kSessionReply});
  server.on("/api/devices",
            {.body = R"({"devices":[{"device_id":"123 456 789","online":"true","last_seen_at":7.9},
      {"device_id":"","last_seen_at":1}, "junk"]})"});
  auto auth = clientOfScripted(*store);
  ASSERT_EQ(failureOf(auth->login(kPhone, "x", "v")), std::nullopt);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !auth->devicesLoading(); }));
  ASSERT_EQ(auth->accountDevices().size(), 1);
  EXPECT_FALSE(auth->accountDevices()[0].online) << "only a JSON true is online";
  EXPECT_EQ(auth->accountDevices()[0].lastSeenAt, 7);
  EXPECT_EQ(auth->accountDevices()[0].formattedId(), QStringLiteral("123 456 789"));

  for (const char* unusable : {R"({"devices":[{"device_id":"9","last_seen_at":"yesterday"}]})", "oops"}) {
    server.on("/api/devices", {.body = unusable});
    EXPECT_EQ(failureOf(auth->refreshAccountDevices()), std::nullopt) << unusable;
    EXPECT_EQ(auth->accountDevices().size(), 1) << unusable;
    EXPECT_FALSE(auth->devicesLoading());
  }
}

TEST_F(AccountTest, OpensOnlyWebAddresses) {
  auto store = openStore();
  QList<QUrl> opened;
  app::AuthOptions options = optionsFor(qt(service.url()));
  options.openUrl = [&opened](const QUrl& url) {
    opened.append(url);
    return true;
  };
  AuthService auth(*store, options);
  for (const char* refused :
       {"ftp://example.com/a", "javascript:alert(1)", "word", "file:///etc/passwd", ""}) {
    EXPECT_FALSE(auth.openExternalUrl(refused)) << refused;
  }
  EXPECT_TRUE(opened.isEmpty());
  EXPECT_TRUE(auth.openExternalUrl(" HTTPS://example.com/download "));
  EXPECT_EQ(opened, QList<QUrl>{QUrl("https://example.com/download")});
}

TEST_F(AccountTest, TrustsOnlyVerifiedCertificates) {
  auto store = openStore();
  const auto answer = [](const WebRequest&) { return WebReply{.body = R"({"latest_version":"9.0.0"})"}; };
  ScriptedWebServer rightName({.onRequest = answer, .certifiedName = "IP:127.0.0.1"});
  ScriptedWebServer wrongName({.onRequest = answer, .certifiedName = "DNS:localhost"});
  const auto caFileOf = [this](const ScriptedWebServer& server, const char* name) {
    writeFile(files.path() / name, server.certificatePem());
    return qt((files.path() / name).string());
  };
  const auto versionFrom = [&](const ScriptedWebServer& server, const QString& caFile) {
    app::AuthOptions options = optionsFor(qt(server.url("https")), kQuick);
    options.address.caFile = caFile;
    AuthService auth(*store, options);
    return failureOf(auth.requestJson("GET", "/api/app/version"));
  };
  EXPECT_EQ(versionFrom(rightName, {}), app::http_failure::kUntrusted);
  EXPECT_EQ(versionFrom(rightName, caFileOf(rightName, "right.pem")), std::nullopt);
  EXPECT_EQ(versionFrom(wrongName, caFileOf(wrongName, "wrong.pem")), app::http_failure::kUntrusted);
}

TEST_F(AccountTest, SendsNoSecretUnencryptedBeyondThisComputer) {
  auto store = openStore();
  // Nothing answers these addresses: the refusal comes before any attempt.
  for (const char* url : {"http://192.0.2.1:23880", "http://[2001:db8::1]", "http://service.example"}) {
    AuthService auth(*store, optionsFor(url, kQuick));
    EXPECT_EQ(failureOf(auth.login("13800000000", "secret", "verification")), app::kUnencryptedAddress)
        << url;

    app::FileRequestSocket files(app::ServiceAddress::at(url).signalingUrl, {},
                                 {.authToken = "token", .deviceId = "123456789", .password = "246810"});
    EXPECT_EQ(failureOf(files.send("lft_1", {.op = "roots"})), app::kUnencryptedAddress) << url;
  }
  AuthService onThisComputer(*store, optionsFor(qt(service.url())));
  EXPECT_EQ(failureOf(onThisComputer.requestJson("GET", "/api/app/version")), std::nullopt);
}

TEST_F(MisbehavingService, AsksForTheNoticesOfThisPlatformAndVersionAtStartUp) {
  auto store = openStore();
  store->setAuthSession("kept", kPhone, {});
  server.on("/api/auth/me", {.body = kSessionReply});
  server.on("/api/app/version", {.body = R"({"min_version":"2.8.0"})"});
  server.on("/api/app/popups", {.body = R"({"popups":[{"id":"n","title":"公告","body":"b"}]})"});
  auto auth = clientOfScripted(*store);
  await(auth->init());
  ASSERT_TRUE(QTest::qWaitFor([&] { return auth->versionPolicy() && !auth->popupResources().isEmpty(); }));
  for (const ScriptedHttpServer::Request& request : server.requests()) {
    if (request.path == "/api/app/popups") {
      EXPECT_TRUE(request.query.startsWith("platform=linux&app_version=2.7.2&build_number=11&arch="))
          << request.query.toStdString();
      EXPECT_TRUE(request.query.contains("&locale=")) << request.query.toStdString();
      EXPECT_EQ(request.headers.value("authorization"), "Bearer kept");
    }
    if (request.path == "/api/app/version") {
      EXPECT_FALSE(request.headers.contains("authorization"));
    }
  }
  EXPECT_EQ(auth->pendingPopupResources().front().kind, QStringLiteral("force_update"));

  server.on("/api/app/popups", {.body = R"({"popups":[{"id":"m","title":"新","priority":"high"}]})"});
  await(auth->fetchAppPopups());
  ASSERT_EQ(auth->popupResources().size(), 1);
  EXPECT_EQ(auth->popupResources()[0].id, QStringLiteral("n")) << "an unusable reply changes nothing";
}

TEST_F(MisbehavingService, SendsTheHeadersAndBodyOfASignIn) {
  auto store = openStore();
  server.on("/api/auth/login", {.body = kSessionReply});
  auto auth = clientOfScripted(*store);
  ASSERT_EQ(failureOf(auth->login("  13812345678 ", " pass word ", "  tok---pt ")), std::nullopt);
  const ScriptedHttpServer::Request& sent = server.requests().front();
  const app::Json body = app::Json::parse(sent.body.toStdString());
  EXPECT_EQ(body,
            app::Json::parse(R"({"phone":"13812345678","password":" pass word ",
      "captchaVerification":"tok---pt","device_name":")" +
                             AuthService::localDeviceName().toStdString() + R"(","platform":"linux"})"));
  EXPECT_EQ(sent.headers.value("x-quorvane-platform"), "linux");
  EXPECT_EQ(sent.headers.value("x-quorvane-version"), "2.7.2");
  EXPECT_EQ(sent.headers.value("x-quorvane-build"), "11");
  EXPECT_EQ(sent.headers.value("content-type"), "application/json; charset=utf-8");
  EXPECT_FALSE(sent.headers.contains("authorization"));
}

}  // namespace
}  // namespace quorvane::test
