/*
 * Publishes popup files into the running service, has the account client fetch them, and checks
 * which notices appear, in what order and what their buttons do. Some tests click through real QML
 * screens; others drive NoticePresenter objects directly and play the part of the popup
 * themselves. A test has to publish before it fetches, since a fetch takes what the service offers
 * at that moment. Presenters share a single run of notices, so several of them over one account
 * client can hold each other back. The markdown test stands apart and needs neither service nor
 * screen.
 */
#include "app/shell/server_notices.h"

#include <QtQml/qqmlextensionplugin.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QSignalSpy>

#include "manage_scene.h"

// A statically linked QML module is registered through its plugin class. Without a reference to
// that class the linker may drop it, and the imports in showScreen() would then not resolve.
Q_IMPORT_QML_PLUGIN(Quorvane_DesignPlugin)
Q_IMPORT_QML_PLUGIN(Quorvane_ShellPlugin)

namespace quorvane::test {
namespace {

using nlohmann::json;

// Builds a popup with one dismiss button, so that noticeAction0 closes it unless the caller passes
// other actions.
json notice(const char* id, int priority, const char* frequency, json extra = json::object()) {
  json object = {{"id", id},
                 {"priority", priority},
                 {"frequency", frequency},
                 {"title", std::string("通知 ") + id},
                 {"body", "正文"},
                 {"actions", json::array({{{"label", "我知道了"}, {"action_type", "dismiss"}}})}};
  // update() replaces whole top-level keys: an extra with "actions" discards the default dismiss
  // button instead of adding to it.
  object.update(extra);
  return object;
}

class Notices : public ManageTest {
 protected:
  /// Fetches what the service publishes now, as the app does when a reply carries notices.
  void fetch() { settle(auth->fetchAppPopups()); }

  /// The title of the notice on screen, or "" when none is.
  QString shownTitle() {
    // Gives a popup that is opening or closing time to settle. An empty result is therefore a
    // statement about a quarter of a second later, not about the moment of the call.
    QTest::qWait(250);
    const auto titles = visible("noticeTitle");
    // If two titles are visible at once, the one later in the walk of allItems() counts.
    return titles.isEmpty() ? QString() : titles.last()->property("text").toString();
  }

  /// Every notice shown in turn, each closed with its first button.
  QStringList showAll() {
    QStringList titles;
    // The limit of ten ends the loop when a notice does not close: its title is then collected
    // again and again, and the caller's comparison fails instead of the test hanging.
    for (QString title = shownTitle(); !title.isEmpty() && titles.size() < 10; title = shownTitle()) {
      titles.append(title);
      click("noticeAction0");
      (void)QTest::qWaitFor([&] { return shownTitle() != title; }, 3000);
    }
    // Waiting for a different title, not for an empty one, is what lets the next notice follow
    // directly on the closed one.
    return titles;
  }
};

// The priorities 50, 30 and 10 give launch, daily, once, although the file lists them in another
// order.
TEST_F(Notices, ComeByPriorityAndKeepTheirFrequencyAcrossARestart) {
  showScreen("NoticeHost {}");
  // Published after the screen's first frame: they must still be shown once they are fetched.
  publish("popups.json", json::array({notice("once", 10, "once"), notice("launch", 50, "every_launch"),
                                      notice("daily", 30, "once_per_day")}));
  fetch();
  EXPECT_EQ(showAll(), (QStringList{"通知 launch", "通知 daily", "通知 once"}));

  // restart() also destroys the screen, so it has to be shown again. The published file is
  // unchanged and still offers three notices; what the first run stored is what leaves out "once"
  // and "daily".
  restart();
  showScreen("NoticeHost {}");
  fetch();
  EXPECT_EQ(showAll(), (QStringList{"通知 launch"}));
}

TEST_F(Notices, ShowOverTheSignInScreenToo) {
  // No NoticeHost is placed here, so the notice has to come up with just the sign-in screen and
  // the overlay.
  showScreen("LoginScreen {}");
  publish("popups.json", json::array({notice("signin", 10, "every_launch")}));
  fetch();
  EXPECT_EQ(showAll(), (QStringList{"通知 signin"}));
}

TEST_F(Notices, AForcedUpdateCannotBeDismissedAndHoldsBackTheRest) {
  // The minimum version is set far above the app's own, which makes the update a forced one.
  // Popups and version are fetched separately, and both before the screen exists, so its first
  // look already finds the two competing.
  publish("app_version.json", json{{"min_version", "999.0.0"}, {"latest_version", "999.0.0"}});
  publish("popups.json", json::array({notice("later", 10, "every_launch")}));
  fetch();
  settle(auth->fetchAppVersion());
  showScreen("NoticeHost {}");
  const QString title = shownTitle();
  ASSERT_TRUE(title.startsWith(u"需要立即更新至")) << title.toStdString();

  // Tries the two ways out that need no button: the Escape key and a click near the window's
  // corner.
  press(Qt::Key_Escape);
  QTest::mouseClick(&window, Qt::LeftButton, {}, QPoint(12, 12));
  EXPECT_EQ(shownTitle(), title);

  // No download address for this platform: it says so and stays.
  click("noticeAction0");
  EXPECT_EQ(toast(), QStringLiteral("暂未配置当前平台下载链接，请前往官网下载最新版本"));
  EXPECT_EQ(shownTitle(), title);
  EXPECT_TRUE(opened.isEmpty());
  // shownTitle() reads a single title, so a second popup stacked with the update could go
  // unnoticed there. The count rules that out.
  EXPECT_EQ(visible("noticeTitle").size(), 1);
}

TEST_F(Notices, OpenOnlyWebAddresses) {
  // close_after is false so that the notice stays open and its three buttons can be tried in one
  // showing.
  const auto button = [](const char* label, const char* url) {
    return json{{"label", label}, {"action_type", "open_url"}, {"action_value", url}, {"close_after", false}};
  };
  // The position in "actions" gives the button's name: the file address is noticeAction0, the
  // script noticeAction1 and the web address noticeAction2.
  publish("popups.json",
          json::array({notice("links", 10, "every_launch",
                              {{"actions", json::array({button("本地", "file:///etc/passwd"),
                                                        button("脚本", "javascript:alert(1)"),
                                                        button("官网", " https://example.com/news ")})}})}));
  fetch();
  showScreen("NoticeHost {}");
  ASSERT_EQ(shownTitle(), QStringLiteral("通知 links"));
  for (const char* refused : {"noticeAction0", "noticeAction1"}) {
    click(refused);
    EXPECT_EQ(toast(), QStringLiteral("链接格式无效，已阻止跳转")) << refused;
  }
  // The fixture's openUrl callback records each address it is handed, so an empty list means that
  // the refused links never got that far.
  EXPECT_TRUE(opened.isEmpty());
  click("noticeAction2");
  // The address is published with a blank at either end and has to be handed over without them.
  EXPECT_EQ(opened, QStringList{QStringLiteral("https://example.com/news")});
  EXPECT_EQ(shownTitle(), QStringLiteral("通知 links"));
}

TEST_F(Notices, OneRunAtATimeAndNothingFetchedDuringItIsLost) {
  publish("popups.json",
          json::array({notice("first", 20, "every_launch"), notice("second", 10, "every_launch")}));
  fetch();
  // There is no popup here, so the test takes its place: runAction(0) is the click on the first
  // button, and popupClosed() reports that the popup has gone, which moves the presenter on to the
  // next notice.
  app::NoticePresenter shell(*auth);
  app::NoticePresenter card(*auth);
  // The shell and the account card ask in the same frame: the notices come once.
  shell.showIfNeeded();
  card.showIfNeeded();
  ASSERT_NE(shell.current(), nullptr);
  EXPECT_EQ(card.current(), nullptr);
  EXPECT_EQ(shell.current()->title(), QStringLiteral("通知 first"));

  // Closing the first one does not let another run start beside this one.
  shell.current()->runAction(0);
  // The run passes from "first" to "second" inside this call, so the card that asks right after it
  // still finds the run taken.
  shell.popupClosed();
  card.showIfNeeded();
  EXPECT_EQ(card.current(), nullptr);
  ASSERT_NE(shell.current(), nullptr);
  EXPECT_EQ(shell.current()->title(), QStringLiteral("通知 second"));

  // A notice fetched meanwhile follows when the run ends.
  publish("popups.json",
          json::array({notice("first", 20, "every_launch"), notice("second", 10, "every_launch"),
                       notice("late", 5, "every_launch")}));
  // Following is on before the fetch, and the fetch comes while "second" is still current. "late"
  // must wait for popupClosed() and not replace the notice on screen.
  shell.setFollowService(true);
  fetch();
  shell.current()->runAction(0);
  shell.popupClosed();
  ASSERT_NE(shell.current(), nullptr);
  EXPECT_EQ(shell.current()->title(), QStringLiteral("通知 late"));
  shell.current()->runAction(0);
  shell.popupClosed();
  // "first" and "second" are still published as every_launch but do not come round again: that
  // frequency means once for each launch, not once for each run.
  EXPECT_EQ(shell.current(), nullptr);
  // Asked of the class, not of one presenter, because the run is shared. It has to be free once
  // the last notice is closed, or another presenter would be turned away.
  EXPECT_FALSE(app::NoticePresenter::runActive());
}

TEST_F(Notices, AScreenTurnedAwayDuringAnotherScreensRunLooksAgainAfterIt) {
  publish("popups.json", json::array({notice("first", 20, "every_launch")}));
  fetch();
  // Held by pointer so that it can be destroyed in the middle of its run.
  auto signIn = std::make_unique<app::NoticePresenter>(*auth);
  app::NoticePresenter shell(*auth);
  signIn->showIfNeeded();
  ASSERT_NE(signIn->current(), nullptr);
  // The shell comes while the sign-in screen still shows its notice, and a later one arrives.
  publish("popups.json",
          json::array({notice("first", 20, "every_launch"), notice("late", 5, "every_launch")}));
  fetch();
  shell.showIfNeeded();
  EXPECT_EQ(shell.current(), nullptr);
  // The sign-in screen goes with its popup on it: the shell shows what is pending then.
  signIn.reset();
  // Nobody calls showIfNeeded() again: the presenter that was turned away has to retry by itself,
  // and the wait lets the event loop bring that about.
  ASSERT_TRUE(QTest::qWaitFor([&] { return shell.current() != nullptr; }, 2000));
  // The sign-in screen showed "first" but no button closed it, so it is still pending and comes
  // before "late".
  EXPECT_EQ(shell.current()->title(), QStringLiteral("通知 first"));
  shell.current()->runAction(0);
  shell.popupClosed();
  ASSERT_NE(shell.current(), nullptr);
  EXPECT_EQ(shell.current()->title(), QStringLiteral("通知 late"));

  // Turned away by a run that ends normally, another screen looks again as well.
  app::NoticePresenter card(*auth);
  // The shell still shows "late" at this point, which is why the card is turned away below.
  publish("popups.json", json::array({notice("later", 5, "every_launch")}));
  fetch();
  card.showIfNeeded();
  EXPECT_EQ(card.current(), nullptr);
  shell.current()->runAction(0);
  shell.popupClosed();
  EXPECT_EQ(shell.current(), nullptr);
  ASSERT_TRUE(QTest::qWaitFor([&] { return card.current() != nullptr; }, 2000));
  EXPECT_EQ(card.current()->title(), QStringLiteral("通知 later"));
}

TEST_F(Notices, ButtonsRecordTheNoticeOnceAndCopyOnlyWhatThereIs) {
  const auto copy = [](const char* value) {
    return json{
        {"label", "复制"}, {"action_type", "copy_text"}, {"action_value", value}, {"close_after", true}};
  };
  publish("popups.json",
          json::array({notice("empty", 20, "once", {{"actions", json::array({copy("   ")})}}),
                       notice("code", 10, "once", {{"actions", json::array({copy(" QV-2024 ")})}})}));
  fetch();
  // A known text on the clipboard makes it possible to tell that the blank value did not overwrite
  // it.
  QGuiApplication::clipboard()->setText(QStringLiteral("before"));
  app::NoticePresenter presenter(*auth);
  presenter.showIfNeeded();
  ASSERT_NE(presenter.current(), nullptr);
  // Kept because the checks go on after the notice has closed. They come before popupClosed(),
  // which moves current() to the next notice.
  app::NoticeViewModel* empty = presenter.current();
  QSignalSpy closing(empty, &app::NoticeViewModel::closeRequested);
  empty->runAction(0);
  // A value of blanks copies nothing and shows no toast, yet the button still closes the notice.
  EXPECT_EQ(closing.count(), 1);
  EXPECT_EQ(empty->lastToast(), QString());
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("before"));
  // A closed notice takes no second close, by a gesture or a button.
  EXPECT_FALSE(empty->closeByGesture());
  empty->runAction(0);
  EXPECT_EQ(closing.count(), 1);
  presenter.popupClosed();

  ASSERT_NE(presenter.current(), nullptr);
  presenter.current()->runAction(0);
  // The value " QV-2024 " loses its outer blanks both on the clipboard and in the toast.
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("QV-2024"));
  EXPECT_EQ(presenter.current()->lastToast(), QStringLiteral("已复制：QV-2024"));
  presenter.popupClosed();
  // Both were "once" notices that a button closed: they are not pending any more.
  EXPECT_TRUE(auth->pendingPopupResources().isEmpty());
}

// One source line with the kind and the HTML expected for it. In html, ${code} stands for the
// opening tag of an inline code span, which is filled in when the case is compared.
struct MarkdownCase {
  const char* line;
  const char* kind;
  const char* html;
};

TEST(NoticeMarkdown, KeepsToItsSubsetAndEscapesEverythingElse) {
  // The background colour in this tag is the one passed to safeMarkdownLines() below, so the two
  // must be changed together.
  const char* const code =
      "<span style=\"font-family:'monospace'; font-size:13px; background-color:#1a0000ff;\">";
  const MarkdownCase cases[] = {
      {"用 **粗体** 和 `qv run` 以及 *单星*", "paragraph",
       "用 <b>粗体</b> 和 ${code}qv run</span> 以及 *单星*"},
      {"## 维护  ", "heading", "维护"},
      {"### **不加粗**", "heading", "**不加粗**"},
      {"#### 四级", "paragraph", "#### 四级"},
      {"  # 缩进", "paragraph", "  # 缩进"},
      {"> 注意 **停机**", "quote", "注意 <b>停机</b>"},
      {"- 一项", "bullet", "一项"},
      {"* 另一项", "bullet", "另一项"},
      {"  - 缩进的项", "paragraph", "  - 缩进的项"},
      {"   ", "gap", ""},
      {"<a href=\"file:///etc\">点</a> & [链接](http://x)", "paragraph",
       "&lt;a href=&quot;file:///etc&quot;&gt;点&lt;/a&gt; &amp; [链接](http://x)"},
  };
  // The cases fix the limits of the subset: a heading has one to three hashes at the very start of
  // the line and keeps its stars as text, while a quote does turn them into bold. Indented
  // markers, single stars and links stay plain text.
  for (const auto& c : cases) {
    const QVariantList lines = app::safeMarkdownLines(QString::fromUtf8(c.line), QStringLiteral("#1a0000ff"));
    // Each case has to give exactly one entry, and first() below needs it to exist.
    ASSERT_EQ(lines.size(), 1) << c.line;
    const QVariantMap line = lines.first().toMap();
    EXPECT_EQ(line.value("kind").toString(), QString::fromLatin1(c.kind)) << c.line;
    EXPECT_EQ(line.value("html").toString(),
              QString::fromUtf8(c.html).replace(QStringLiteral("${code}"), QString::fromUtf8(code)))
        << c.line;
  }
  // The empty line in the middle counts as an entry of its own, so two lines of text give three.
  EXPECT_EQ(app::safeMarkdownLines(QStringLiteral("a\n\nb"), {}).size(), 3);
}

TEST_F(Notices, LookRight) {
  // The body brings a heading, bullets, bold, inline code, a gap and a quote into one picture.
  // shoot() saves the notice in two themes at two sizes for a person to look at; it compares
  // nothing.
  publish("popups.json",
          json::array({notice(
              "look", 10, "every_launch",
              {{"category", "maintenance"},
               {"badge", "今晚"},
               {"subtitle", "22:00 至 23:00 期间中继服务暂停"},
               {"body_format", "markdown"},
               {"body", "## 维护内容\n- 升级 **中继** 节点\n- 重启 `signal` 服务\n\n> 期间 P2P 直连不受影响"},
               {"actions", json::array({{{"label", "稍后"}, {"style", "ghost"}},
                                        {{"label", "查看详情"},
                                         {"style", "primary"},
                                         {"action_type", "open_url"},
                                         {"action_value", "https://example.com"}}})}})}));
  fetch();
  showScreen("NoticeHost {}");
  ASSERT_EQ(shownTitle(), QStringLiteral("通知 look"));
  shoot(QStringLiteral("notice"));
}

}  // namespace
}  // namespace quorvane::test
