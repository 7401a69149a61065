#include "account_fixture.h"
#include "app/services/notice_rules.h"

namespace quorvane::test {
namespace {

using app::NoticeRules;
using app::PopupResource;

QStringList idsOf(const QList<PopupResource>& resources) {
  QStringList ids;
  for (const PopupResource& resource : resources) ids.append(resource.id);
  return ids;
}

PopupResource serverNotice(const char* json) {
  return PopupResource::fromJson(app::Json::parse(json)).value();
}

app::NoticeState stateWith(const QString& minVersion, const QString& latestVersion) {
  app::NoticeState state{.appVersion = "2.7.2"};
  state.policy = app::AppVersionPolicy{.minVersion = minVersion,
                                       .latestVersion = latestVersion,
                                       .downloadUrl = "https://d.example/q",
                                       .updateNotes = "修复"};
  state.resources = {serverNotice(R"({"id":"s600","title":"活动","body":"x","priority":600})"),
                     serverNotice(R"({"id":"s40","title":"公告","body":"x","priority":40})"),
                     serverNotice(R"({"id":"s40","title":"重复","body":"x","priority":900})"),
                     serverNotice(R"({"id":"off","title":"关","body":"x","enabled":false})")};
  state.popup =
      app::ServerPopup::fromJson(app::Json::parse(R"({"id":"single","title":"单条","content":"c"})"));
  return state;
}

TEST(NoticeRules, PutsAForcedUpdateFirstAndTheSoftOneAmongTheServerNotices) {
  const app::NoticeMemory memory;
  const app::NoticeState forcedState = stateWith("2.8.0", "2.9.1");
  const QList<PopupResource> forced = NoticeRules(forcedState, memory).pendingResources();
  EXPECT_EQ(idsOf(forced), (QStringList{"force_update_2.9.1", "s600", "s40", "single"}));
  EXPECT_EQ(forced[0].title, QStringLiteral("需要立即更新至 v2.9.1"));
  EXPECT_EQ(
      forced[0].body,
      QStringLiteral("当前版本 v2.7.2 已低于最低兼容版本 v2.8.0，请更新至 v2.9.1 后继续使用。\n\n修复"));
  EXPECT_EQ(forced[0].priority, 10000);
  ASSERT_EQ(forced[0].actions.size(), 1);
  EXPECT_EQ(forced[0].actions[0].actionType, QStringLiteral("download_update"));
  EXPECT_EQ(forced[0].actions[0].actionValue, QStringLiteral("https://d.example/q"));
  EXPECT_FALSE(forced[0].actions[0].closeAfter);
  EXPECT_EQ(forced.last().priority, 40);

  const app::NoticeState softState = stateWith("", "2.9.1");
  const QList<PopupResource> soft = NoticeRules(softState, memory).pendingResources();
  EXPECT_EQ(idsOf(soft), (QStringList{"s600", "soft_update_2.9.1", "s40", "single"}));
  EXPECT_EQ(soft[1].title, QStringLiteral("发现新版本 v2.9.1"));
  EXPECT_EQ(soft[1].actions[0].label, QStringLiteral("稍后再说"));

  app::NoticeState handled = softState;
  handled.softUpdateHandledVersion = "3.0";
  EXPECT_EQ(idsOf(NoticeRules(handled, memory).pendingResources()), (QStringList{"s600", "s40", "single"}));
  const app::NoticeMemory dismissed{.dismissedIds = {"single"}, .dismissedUpdateVersion = "2.9.1"};
  EXPECT_EQ(idsOf(NoticeRules(softState, dismissed).pendingResources()), (QStringList{"s600", "s40"}));
  EXPECT_FALSE(NoticeRules(softState, dismissed).pendingPopup());
}

TEST(NoticeRules, DecidesEligibilityByForceAndFrequency) {
  app::NoticeState state{.appVersion = "2.7.2", .handledIds = {"seen"}};
  const app::NoticeMemory memory{.dismissedIds = {"gone"}, .seenToday = {"today"}};
  const NoticeRules rules(state, memory);
  const std::pair<const char*, bool> cases[] = {
      {R"({"id":"seen","title":"t","body":"b","frequency":"every_launch"})", false},
      {R"({"id":"seen","title":"t","body":"b","force":true})", false},
      {R"({"id":"seen","title":"t","body":"b","force":true,"dismissible":false})", true},
      {R"({"id":"gone","title":"t","body":"b","force":true})", true},
      {R"({"id":"seen","title":"t","body":"b","force":true,"dismissible":false,"enabled":false})", false},
      {R"({"id":"gone","title":"t","body":"b"})", false},
      {R"({"id":"gone","title":"t","body":"b","frequency":"every_launch"})", true},
      {R"({"id":"today","title":"t","body":"b","frequency":"once_per_day"})", false},
      {R"({"id":"today","title":"t","body":"b","frequency":"once"})", true},
      {R"({"title":"","body":"b"})", false},
      {R"({"id":"","title":"t","body":"b"})", true},
  };
  for (const auto& [json, eligible] : cases)
    EXPECT_EQ(rules.isEligible(serverNotice(json)), eligible) << json;
}

/// The service's notices, as its operator puts them in its data folder.
class NoticesAcrossRuns : public AccountTest {
 protected:
  void SetUp() override {
    AccountTest::SetUp();
    writeFile(service.dataFolder() / "popups.json", R"([
        {"id":"daily","title":"每日","body":"b","frequency":"once_per_day","priority":5},
        {"id":"always","title":"每次","body":"b","frequency":"every_launch","priority":7},
        {"id":"one","title":"一次","body":"b","frequency":"once","priority":9}])");
    writeFile(service.dataFolder() / "app_version.json", R"({"latest_version":"2.9.1"})");
  }

  /// The notices one run of the app offers on `day`, after handling all of them the way `handle` says.
  QStringList run(const QDateTime& day,
                  const std::function<void(app::AuthService&, const PopupResource&)>& handle) {
    auto store = openStore([day] { return day; });
    auto auth = clientOf(*store);
    await(auth->init());
    EXPECT_TRUE(QTest::qWaitFor([&] { return auth->popupResources().size() == 3 && auth->versionPolicy(); }));
    const QList<PopupResource> pending = auth->pendingPopupResources();
    for (const PopupResource& resource : pending) handle(*auth, resource);
    EXPECT_EQ(auth->pendingPopupResources().size(), 0) << "each shows once in a run";
    await(store->acceptTerms());  // queued behind the saves the handling started
    return idsOf(pending);
  }
};

TEST_F(NoticesAcrossRuns, ShowEachAsOftenAsItsFrequencySays) {
  const QDateTime monday(QDate(2026, 3, 9), QTime(9, 0));
  const auto dismiss = [](app::AuthService& auth, const PopupResource& resource) {
    auth.markPopupResourceHandled(resource, false);
  };
  EXPECT_EQ(run(monday, dismiss), (QStringList{"soft_update_2.9.1", "one", "always", "daily"}));
  EXPECT_EQ(run(monday.addSecs(3600), dismiss), (QStringList{"always"}));
  EXPECT_EQ(run(monday.addDays(1), dismiss), (QStringList{"always", "daily"}));
}

TEST_F(NoticesAcrossRuns, OfferTheUpdateAgainWhenOnlyItsButtonClosedIt) {
  const QDateTime monday(QDate(2026, 3, 9), QTime(9, 0));
  const auto update = [](app::AuthService& auth, const PopupResource& resource) {
    auth.markPopupResourceHandled(resource, resource.kind == QLatin1String("soft_update"));
  };
  EXPECT_EQ(run(monday, update).front(), QStringLiteral("soft_update_2.9.1"));
  EXPECT_EQ(run(monday, update).front(), QStringLiteral("soft_update_2.9.1"));
}

}  // namespace
}  // namespace quorvane::test
