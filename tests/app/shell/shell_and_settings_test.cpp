#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>

#include "app/services/host_manager.h"
#include "app/services/local_store.h"
#include "app/shell/account_card_view_model.h"
#include "app/shell/legal_documents.h"
#include "app/shell/onboarding_view_model.h"
#include "app/shell/settings_view_model.h"
#include "app/shell/shell_view_model.h"
#include "shell_fixture.h"

namespace quorvane::test {
namespace {

using app::ShellViewModel;

TEST_F(ShellTest, OnboardingAsksForConsentAndRemembersItAcrossStarts) {
  app::OnboardingViewModel onboarding(*store);
  onboarding.accept();
  EXPECT_TRUE(onboarding.showAgreeError());
  EXPECT_FALSE(onboarding.accepting());
  onboarding.setAgreed(true);
  EXPECT_FALSE(onboarding.showAgreeError());
  onboarding.setAgreed(false);
  EXPECT_FALSE(onboarding.showAgreeError());  // unticking does not bring the hint back
  onboarding.toggleAgreed();
  onboarding.accept();
  onboarding.accept();
  EXPECT_TRUE(onboarding.accepting());
  EXPECT_EQ(store->acceptedTermsVersion(), 2);
  // The file may already stand from the port saved at set-up: wait for the pass that holds the consent.
  const auto savedVersion = [&] {
    QFile file(engine.filesDir + "/quorvane_state.json");
    if (!file.open(QIODevice::ReadOnly)) return 0;
    return QJsonDocument::fromJson(file.readAll()).object().value("acceptedTermsVersion").toInt();
  };
  ASSERT_TRUE(QTest::qWaitFor([&] { return savedVersion() == 2; }, 10'000));
  reopen();
  EXPECT_EQ(store->acceptedTermsVersion(), 2);

  int quits = 0;
  app::OnboardingViewModel::setQuitHandler([&] { ++quits; });
  app::OnboardingViewModel(*store).decline();
  EXPECT_EQ(quits, 1);
}

TEST(LegalDocuments, HaveTheirStructure) {
  for (const bool privacy : {false, true}) {
    const QString text = app::LegalDocuments::text(privacy);
    EXPECT_TRUE(text.startsWith(QStringLiteral("更新日期：2026 年 12 月\n\n")));
    EXPECT_TRUE(text.endsWith(u'\n'));
    EXPECT_FALSE(text.contains(QStringLiteral("\n\n\n")));
    const int sections = privacy ? 4 : 5;
    for (int n = 1; n <= sections; ++n) EXPECT_TRUE(text.contains(QStringLiteral("\n\n%1. ").arg(n))) << n;
    EXPECT_FALSE(text.contains(QStringLiteral("\n\n%1. ").arg(sections + 1)));
  }
  EXPECT_TRUE(app::LegalDocuments::text(false).contains(
      QStringLiteral("同意本协议即视为您授权本服务按上述范围自动收集诊断日志。")));
  EXPECT_TRUE(app::LegalDocuments::text(true).contains(QStringLiteral("「设置 -> 关于与协议」")));
}

TEST_F(ShellTest, SavesThePortAsTypedWithinTheStoredRange) {
  app::SettingsViewModel settings(*store, nullptr);
  const std::pair<const char*, int> cases[] = {
      {"", 23800},        {"abc", 23800},    {"12ab", 23800},   {"80", 1024}, {"70000", 65535},
      {" 24001 ", 24001}, {"+24002", 24002}, {"0x5DC3", 24003}, {"-5", 1024}, {"99999999999999", 65535},
  };
  for (const auto& [typed, stored] : cases) {
    settings.savePort(QString::fromUtf8(typed));
    EXPECT_EQ(store->hostUdpPort(), stored) << typed;
  }
}

TEST_F(ShellTest, SavingThePortRestartsTheAgentOnlyWhenItRuns) {
  service.signUp("13612345671", "password");
  settle(auth->login(QStringLiteral("13612345671"), QStringLiteral("password"), qt(service.passCaptcha())));
  store->updateHostSettings({.hostAutoStart = false});
  app::HostManager host(*store, *auth,
                        {.agentFolder = QStringLiteral(QUORVANE_AGENT_FOLDER),
                         .serviceHost = qt(service.host()),
                         .signalingUrl = qt(service.signalingUrl())});
  settle(host.init());
  app::SettingsViewModel settings(*store, &host);
  const int port = store->hostUdpPort() + 1;
  // Stopped: the port is stored, and nothing starts.
  settings.savePort(QString::number(port));
  QTest::qWait(300);
  EXPECT_EQ(store->hostUdpPort(), port);
  EXPECT_FALSE(host.isRunning() || host.isStarting());

  settle(host.startHost());
  ASSERT_TRUE(host.isRunning()) << host.statusText().toStdString();
  ASSERT_TRUE(QTest::qWaitFor([&] { return host.activeUdpPort() == port; }, 10'000)) << host.activeUdpPort();
  const auto first = host.agentPid();
  // Running: every save restarts it, also with the port unchanged.
  settings.savePort(QString::number(port));
  EXPECT_TRUE(QTest::qWaitFor([&] { return host.isRunning() && host.agentPid() && host.agentPid() != first; },
                              15'000));
  settle(host.stopHost());
}

TEST_F(ShellTest, TheSettingsChoicesGoToTheStore) {
  app::SettingsViewModel settings(*store, nullptr);
  EXPECT_EQ(settings.themeIndex(), 0);
  settings.setThemeIndex(1);
  EXPECT_EQ(store->themeMode(), app::ThemeMode::Light);
  settings.setThemeIndex(2);
  EXPECT_EQ(store->themeMode(), app::ThemeMode::Dark);

  const std::tuple<int, const char*, const char*> closes[] = {
      {1, "tray", "最小化到系统托盘，保持后台被控在线"},
      {2, "exit", "直接退出程序并停止被控服务"},
      {0, "ask", "每次点击关闭按钮时弹窗询问"},
  };
  for (const auto& [index, stored, caption] : closes) {
    settings.setCloseIndex(index);
    EXPECT_EQ(store->closeBehavior(), QString::fromUtf8(stored));
    EXPECT_EQ(settings.closeCaption(), QString::fromUtf8(caption));
    EXPECT_EQ(settings.closeIndex(), index);
  }
  settings.setHostAutoStart(false);
  EXPECT_FALSE(store->hostAutoStart());
}

TEST_F(ShellTest, TheRailFollowsTheWidthUntilItIsToggled) {
  ShellViewModel shell(*store, *auth, nullptr);
  shell.syncRailForWidth(1180);
  EXPECT_TRUE(shell.railCollapsed());
  shell.syncRailForWidth(1200);
  EXPECT_FALSE(shell.railCollapsed());
  shell.toggleRail();
  EXPECT_TRUE(shell.railCollapsed());
  shell.syncRailForWidth(1600);
  EXPECT_TRUE(shell.railCollapsed());
  shell.toggleRail();
  shell.syncRailForWidth(900);
  EXPECT_FALSE(shell.railCollapsed());

  QSignalSpy switched(&shell, &ShellViewModel::tabChanged);
  shell.selectTab(0);
  EXPECT_EQ(switched.count(), 0);
  shell.selectTab(4);
  EXPECT_EQ(shell.currentTab(), 4);
  EXPECT_EQ(shell.previousTab(), 0);
  shell.selectTab(9);
  EXPECT_EQ(shell.currentTab(), 4);
}

TEST_F(ShellTest, TheDevicesBadgeCountsSavedDevices) {
  ShellViewModel shell(*store, *auth, nullptr);
  EXPECT_EQ(shell.deviceBadge(), 0);
  store->recordConnection(QStringLiteral("书房"), QStringLiteral("123 456 789"), {}, 0, true, {});
  store->recordConnection(QStringLiteral("客厅"), QStringLiteral("987654321"), {}, 0, true, {});
  EXPECT_EQ(shell.deviceBadge(), 2);
}

TEST_F(ShellTest, QuittingEndsWithinTheLimitsEvenWhenTheEngineHangs) {
  engine.hold(QStringLiteral("disconnect"));
  ShellViewModel shell(*store, *auth, nullptr);
  QSignalSpy ready(&shell, &ShellViewModel::readyToQuit);
  shell.requestExit();
  EXPECT_TRUE(shell.exiting());
  ASSERT_TRUE(QTest::qWaitFor([&] { return ready.count() == 1; }, 10'000));
  EXPECT_EQ(engine.callsOf(QStringLiteral("disconnect")).size(), 1);
  EXPECT_EQ(engine.waiting(), 1);  // still unanswered: the limit let the app go
  // A second request is answered at once, without a second shutdown.
  shell.requestExit();
  EXPECT_EQ(ready.count(), 2);
  EXPECT_EQ(engine.callsOf(QStringLiteral("disconnect")).size(), 1);
  engine.release();
}

TEST_F(ShellTest, TheAccountCardChecksItsDialogsAndShowsTheAccount) {
  app::AccountCardViewModel card(*auth, nullptr);
  EXPECT_EQ(card.displayName(), QStringLiteral("-"));

  service.signUp("13612345678", "old-password");
  settle(
      auth->login(QStringLiteral("13612345678"), QStringLiteral("old-password"), qt(service.passCaptcha())));
  ASSERT_TRUE(auth->isLoggedIn());
  EXPECT_EQ(card.displayName(), QStringLiteral("136****5678"));
  EXPECT_EQ(card.secondLine(), QString());

  QSignalSpy done(&card, &app::AccountCardViewModel::dialogDone);
  const std::pair<QString, QString> refused[] = {
      {QStringLiteral("   "), QStringLiteral("昵称长度需在 1 到 24 个字符之间")},
      {QString(25, QChar(0x4E00)), QStringLiteral("昵称长度需在 1 到 24 个字符之间")},
  };
  for (const auto& [typed, error] : refused) {
    card.updateNickname(typed);
    EXPECT_EQ(card.dialogError(), error);
    EXPECT_FALSE(card.dialogBusy());
  }
  // Twenty-four characters outside the basic plane still count as twenty-four.
  QString emoji;
  for (int i = 0; i < 23; ++i) emoji += QString::fromUcs4(U"\U0001F600", 1);
  card.updateNickname(QStringLiteral("  ") + emoji + QStringLiteral("猫 "));
  card.updateNickname(QStringLiteral("second click"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return done.count() == 1; }, 10'000));
  EXPECT_EQ(card.displayName(), emoji + QStringLiteral("猫"));
  EXPECT_EQ(card.secondLine(), QStringLiteral("136****5678"));

  card.changePassword(QStringLiteral("old-password"), QStringLiteral("12345"));
  EXPECT_EQ(card.dialogError(), QStringLiteral("新密码至少 6 位"));
  card.changePassword(QStringLiteral("old-password"), QStringLiteral("new-password"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return done.count() == 2; }, 10'000));
  const auto withPassword = [&](const char* password) {
    return service
        .call("POST", "/api/auth/login", {},
              {{"phone", "13612345678"},
               {"password", password},
               {"captchaVerification", service.passCaptcha()}})
        .status;
  };
  EXPECT_EQ(withPassword("new-password"), 200);
  EXPECT_NE(withPassword("old-password"), 200);

  card.logout();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !auth->isLoggedIn(); }, 10'000));
  EXPECT_EQ(card.displayName(), QStringLiteral("-"));
}

TEST_F(ShellTest, AnAnswerForADialogClosedMeanwhileLeavesTheNextDialogOpen) {
  service.signUp("13612345670", "old-password");
  settle(
      auth->login(QStringLiteral("13612345670"), QStringLiteral("old-password"), qt(service.passCaptcha())));
  app::AccountCardViewModel card(*auth, nullptr);
  QSignalSpy done(&card, &app::AccountCardViewModel::dialogDone);
  QSignalSpy toasts(&card, &app::AccountCardViewModel::toast);
  card.openDialog();
  card.updateNickname(QStringLiteral("书房"));
  EXPECT_TRUE(card.dialogBusy());
  // The dialog is closed while the change is on its way, and the other one opened.
  card.openDialog();
  EXPECT_FALSE(card.dialogBusy());
  ASSERT_TRUE(QTest::qWaitFor([&] { return toasts.count() == 1; }, 10'000));
  EXPECT_EQ(toasts.first().first().toString(), QStringLiteral("昵称已更新"));
  EXPECT_EQ(done.count(), 0);
  EXPECT_FALSE(card.dialogBusy());
  EXPECT_EQ(card.dialogError(), QString());
  // The open dialog still works as its own.
  card.changePassword(QStringLiteral("old-password"), QStringLiteral("new-password"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return done.count() == 1; }, 10'000));
}

}  // namespace
}  // namespace quorvane::test
