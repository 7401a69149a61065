#include <QClipboard>
#include <QGuiApplication>

#include "account_fixture.h"
#include "app/services/assist_link_service.h"
#include "service/clients.h"

namespace quorvane::test {
namespace {

using app::AssistLinkService;
using app::AssistViewerRequest;
using app::Pending;

/// The screen that checks for links: it records what it was asked, and answers as told.
class RecordingPrompter : public app::AssistPrompter {
 public:
  Pending<bool> confirm(const QString&, const QString& text) override {
    confirmations.append(text);
    answer = std::make_shared<QPromise<bool>>();
    answer->start();
    return answer->future();
  }
  void showError(const QString& text) override { errors.append(text); }
  Pending<void> openViewer(const AssistViewerRequest& request) override {
    viewers.append(request);
    viewerOpen = std::make_shared<QPromise<void>>();
    viewerOpen->start();
    return viewerOpen->future();
  }

  void say(bool yes) {
    answer->addResult(yes);
    answer->finish();
  }
  void closeViewer() { viewerOpen->finish(); }

  QStringList confirmations;
  QStringList errors;
  QList<AssistViewerRequest> viewers;
  std::shared_ptr<QPromise<bool>> answer;
  std::shared_ptr<QPromise<void>> viewerOpen;
};

/// An account with this computer registered, and a second app that nobody signed in to.
class AssistLinks : public AccountTest {
 protected:
  void SetUp() override {
    qputenv("QUORVANE_SERVICE_URL", QByteArray::fromStdString(service.url()));
    AccountTest::SetUp();
    engine.answer("connectP2p", [this](const QVariant& arguments) {
      const QVariantMap map = arguments.toMap();
      EXPECT_EQ(map.value("signalingUrl").toString(), qt(service.signalingUrl()));
      SignalingClient viewer(service);
      pairings.append(
          qt(viewer
                 .ask(pairRequest({{"assist_token", map.value("assistToken").toString().toStdString()},
                                   {"auth_token", map.value("authToken").toString().toStdString()},
                                   {"device_id", map.value("deviceId").toString().toStdString()}}))
                 .at("type")
                 .get<std::string>()));
      return app::MethodAnswer::of({});
    });
    store = openStore();
    store->setAuthSession(qt(owner), qt(kPhone), {});
    ownerAuth = clientOf(*store);
    await(ownerAuth->init());
    ASSERT_TRUE(ownerAuth->isLoggedIn());
    host.send(registration(owner));
    ASSERT_TRUE(host.isQuiet());
    helperStore = std::make_unique<app::LocalStore>(app::RemoteEngine());
    helperAuth = std::make_unique<app::AuthService>(*helperStore, optionsFor(qt(service.url())));
  }
  void TearDown() override { qunsetenv("QUORVANE_SERVICE_URL"); }

  [[nodiscard]] app::ServiceAddress address() const { return app::ServiceAddress::at(qt(service.url())); }

  Pending<void> checkAsHelper(AssistLinkService& links,
                              const std::optional<QString>& deepLink = std::nullopt) {
    return links.checkAndPrompt(*helperAuth, &prompter, app::RemoteEngine(), deepLink, *helperStore);
  }

  std::string owner = service.signUp(kPhone);
  SignalingClient host{service};
  std::unique_ptr<app::LocalStore> store;
  std::unique_ptr<app::AuthService> ownerAuth;
  std::unique_ptr<app::LocalStore> helperStore;
  std::unique_ptr<app::AuthService> helperAuth;
  RecordingPrompter prompter;
  QStringList pairings;
};

TEST_F(AssistLinks, AdmitASignedOutSecondClientOnce) {
  AssistLinkService ownLinks(address());
  const app::AssistLinkRecord link =
      await(ownLinks.createAssistLink(*ownerAuth, kDevice, QStringLiteral("书房")));
  EXPECT_EQ(AssistLinkService::extractToken(link.shareText), link.token);
  EXPECT_TRUE(link.shareText.contains(qt(service.url()) + "/join/" + link.token));
  EXPECT_EQ(QGuiApplication::clipboard()->text(), link.shareText);
  EXPECT_FALSE(link.isExpired());
  EXPECT_TRUE(link.isExpired(QDateTime::currentDateTime().addSecs(901)));

  await(ownLinks.checkAndPrompt(*ownerAuth, &prompter, app::RemoteEngine(), std::nullopt, *store));
  EXPECT_TRUE(prompter.confirmations.isEmpty()) << "never offers this computer its own link";

  AssistLinkService helperLinks(address());
  const Pending<void> check = checkAsHelper(helperLinks);
  ASSERT_TRUE(QTest::qWaitFor([&] { return prompter.confirmations.size() == 1; }));
  EXPECT_TRUE(prompter.confirmations[0].contains(QStringLiteral("「书房」")));
  prompter.say(true);
  ASSERT_TRUE(QTest::qWaitFor([&] { return prompter.viewers.size() == 1; }));
  EXPECT_EQ(pairings, QStringList{"peer_pair"});
  EXPECT_EQ(host.receive().at("type"), "peer_pair") << "the host hears of the helper";
  EXPECT_EQ(prompter.viewers[0].displayName, QStringLiteral("书房"));
  EXPECT_TRUE(prompter.viewers[0].deviceId.isEmpty());
  EXPECT_FALSE(prompter.viewers[0].autoConnect);
  EXPECT_TRUE(helperLinks.isPrompting()) << "no other invitation while the session is up";
  prompter.closeViewer();
  EXPECT_EQ(failureOf(check), std::nullopt);
  EXPECT_FALSE(helperLinks.isPrompting());

  await(checkAsHelper(helperLinks));
  EXPECT_EQ(prompter.confirmations.size(), 1) << "the clipboard's link is offered once a run";

  await(checkAsHelper(helperLinks, "打开 quorvane://join?token=" + link.token));
  EXPECT_EQ(prompter.confirmations.size(), 1);
  EXPECT_EQ(prompter.errors, QStringList{QStringLiteral("该一次性协助链接已使用或已过期")}) << "used up";
  SignalingClient late(service);
  EXPECT_EQ(late.ask(pairRequest({{"assist_token", link.token.toStdString()}, {"device_id", ""}})).at("type"),
            "pair_error");
}

TEST_F(AssistLinks, OpenOnePromptWhenTwoChecksComeTogether) {
  AssistLinkService ownLinks(address());
  const QString token = await(ownLinks.createAssistLink(*ownerAuth, kDevice, "书房")).token;
  AssistLinkService helperLinks(address());
  const QString deepLink = "quorvane://join?token=" + token;
  const Pending<void> first = checkAsHelper(helperLinks, deepLink);
  const Pending<void> second = checkAsHelper(helperLinks, deepLink);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !prompter.confirmations.isEmpty(); }));
  EXPECT_TRUE(second.isFinished());
  prompter.say(false);
  EXPECT_EQ(failureOf(first), std::nullopt);
  EXPECT_EQ(prompter.confirmations.size(), 1);
  EXPECT_TRUE(pairings.isEmpty()) << "declined";

  const Pending<void> again = checkAsHelper(helperLinks, deepLink);
  ASSERT_TRUE(QTest::qWaitFor([&] { return prompter.confirmations.size() == 2; }))
      << "an explicit link is checked and offered again";
  prompter.say(false);
  EXPECT_EQ(failureOf(again), std::nullopt);
}

TEST_F(AssistLinks, ReportARevocationThatDidNotHappen) {
  AssistLinkService links(address());
  const QString token = await(links.createAssistLink(*ownerAuth, kDevice, "书房")).token;
  EXPECT_EQ(failureOf(links.revokeAssistLink(*helperAuth, token)), QStringLiteral("请先登录账号"));
  EXPECT_TRUE(await(links.fetchMeta(token))->valid) << "still live, and the caller was told";

  EXPECT_EQ(failureOf(links.revokeAssistLink(*ownerAuth, token)), std::nullopt);
  const auto meta = await(links.fetchMeta(token));
  ASSERT_TRUE(meta);
  EXPECT_FALSE(meta->valid);
  EXPECT_EQ(failureOf(links.revokeAssistLink(*ownerAuth, token)), std::nullopt) << "unknown by now: revoked";

  AssistLinkService unreachable(app::ServiceAddress::at(unreachableUrl()));
  EXPECT_EQ(failureOf(unreachable.revokeAssistLink(*ownerAuth, token)), app::http_failure::kUnreachable);
  EXPECT_EQ(await(unreachable.fetchMeta(token)), std::nullopt);
  EXPECT_EQ(failureOf(links.createAssistLink(*ownerAuth, "999999999", "别人的")),
            QStringLiteral("该设备不属于当前账号，请先开启被控服务"));
}

TEST(AssistLinkText, FindsTheFirstLinkAndTheSignallingHost) {
  const std::pair<QString, std::optional<QString>> texts[] = {
      {"quorvane://join?token=abcdefghijk", std::nullopt},
      {"quorvane://join?token=abcdefghijkl", "abcdefghijkl"},
      {"看这里 https://h.example:8443/join/Ab_-0123456789 然后", "Ab_-0123456789"},
      {"https://h.example/x/join/abcdefghijkl", std::nullopt},
      {"http://h.example/join/" + QString(70, 'a'), QString(64, 'a')},
      {"QUORVANE://join?token=abcdefghijkl", std::nullopt},
  };
  for (const auto& [text, token] : texts)
    EXPECT_EQ(AssistLinkService::extractToken(text), token) << text.toStdString();

  const std::pair<const char*, const char*> bases[] = {
      {"wss://s.example/ws", "https://s.example"},
      {"wss://s.example:443/ws", "https://s.example"},
      {"ws://s.example:23880/ws?x=1", "http://s.example:23880"},
      {"  ", "https://fallback"},
      {"not a url", "https://fallback"},
  };
  for (const auto& [signaling, base] : bases) {
    EXPECT_EQ(AssistLinkService::httpBaseFromSignaling(signaling, "https://fallback"), QString(base))
        << signaling;
  }
}

}  // namespace
}  // namespace quorvane::test
