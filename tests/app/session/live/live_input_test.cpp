/*
 * Drives a live session with synthetic pointer, key, wheel and focus events and checks what comes
 * out at the far end. An event sent to the window passes through the QML scene and the engine to
 * the host agent, which replays it on its own desktop, where a recording window logs it as text
 * such as "press 1" or "up a". Since that trip is asynchronous, the input tests note the length of
 * the log first, act, then wait for the last event they expect and judge the entries after the
 * noted point. The password and leaving tests look instead at the session's state and at the
 * method calls noted on their way to the engine.
 */
#include <QtQml/qqmlextensionplugin.h>
#include <gmock/gmock.h>

#include <QTest>
#include <cstdio>
#include <optional>

#include "app/services/auto_log_uploader.h"
#include "app/session/viewer_hud_state.h"
#include "live_viewer.h"

namespace quorvane::test {
namespace {

using testing::Contains;
using testing::ElementsAre;
using testing::Not;

// Real input, through the screen and the real engine, as the host agent's desktop receives it.
class LiveInput : public LiveViewer {
 protected:
  // Returns only once input can reach the host: the session is live, the veil is gone, and both
  // the window and the input item have the focus. The fatal assertions leave this helper but not
  // the test that called it.
  void goLive(QSize size, const QString& password = QString::fromLatin1(RunningAgent::kPassword)) {
    open(size, password);
    ASSERT_TRUE(QTest::qWaitFor([&] { return session->live() && !session->veilPresent(); }, 60'000))
        << session->statusLine().toStdString();
    QTest::qWait(400);  // the capsule reaches the top
    // The engine's own windows may have taken the activation; the keyboard is this window's.
    window.requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    item("sessionInput")->forceActiveFocus();
  }

  QQuickItem* item(const char* name) { return root->findChild<QQuickItem*>(QString::fromLatin1(name)); }
  QPoint centreOf(const char* name) { return test::centreOf(root.get(), name); }

  /// What reached the desktop since `from` events, once `last` has since then.
  std::vector<std::string> eventsUntil(size_t from, const std::string& last) {
    // A time-out is recorded as a failure but does not stop the helper, so the caller still gets
    // whatever did arrive. Bounding `from` by the log's size keeps the range valid in that case.
    EXPECT_TRUE(recorder.waitFor(last, from)) << last;
    const std::vector<std::string> all = recorder.events();
    return {all.begin() + static_cast<long>(std::min(from, all.size())), all.end()};
  }

  /// Where the desktop saw the pointer last before its button went down.
  std::optional<QPoint> clickedAt(QPoint at) {
    // Taken before the move, so that an earlier click cannot be mistaken for this one. Waiting for
    // the release means that the press and the moves before it are already in the log.
    const size_t from = recorder.events().size();
    QTest::mouseMove(&window, at);
    QTest::mouseClick(&window, Qt::LeftButton, {}, at);
    const std::vector<std::string> seen = eventsUntil(from, "release 1");
    const auto press = std::find(seen.begin(), seen.end(), "press 1");
    if (press == seen.end()) return std::nullopt;
    // A reverse iterator made from `press` starts at the entry just before it, so the search runs
    // backwards and stops at the latest move. Moves after the press are not considered.
    const auto move = std::find_if(std::make_reverse_iterator(press), seen.rend(),
                                   [](const std::string& event) { return event.starts_with("move "); });
    int x = -1;
    int y = -1;
    if (move == seen.rend() || std::sscanf(move->c_str(), "move %d,%d", &x, &y) != 2) return std::nullopt;
    return QPoint(x, y);
  }

  static QKeyEvent key(QEvent::Type type, int code, const QString& text, bool autoRepeat = false,
                       Qt::KeyboardModifiers modifiers = {}) {
    return {type, code, modifiers, text, autoRepeat};
  }

  // Being a member of the derived class, it is built after the base's desktop and destroyed before
  // it, so the display it refers to outlives it.
  RecordingWindow recorder{desktop};
};

TEST_F(LiveInput, ClicksLandOnTheSamePixelFittedLetterboxedAndAtOneToOne) {
  // The remote pixel (320, 360) each time, within the host's rounding of a pixel.
  goLive({1180, 760});
  // The scale is 1180 / 1280 = 0.921875, so x is 295 / 0.921875 = 320 and y is (380 - 48.125) /
  // 0.921875 = 360.
  auto at = clickedAt({295, 380});  // 1180 x 663.75 from y 48.1
  ASSERT_TRUE(at);
  EXPECT_NEAR(at->x(), 320, 1);
  EXPECT_NEAR(at->y(), 360, 1);

  window.resize(1180, 500);  // 888.9 x 500 from x 145.6
  // The viewer screen fills the root item, so the root takes the new size along with the window.
  // At 500 / 720 = 0.694 the bars are at the sides: (368 - 145.6) / 0.694 is about 320, and 250 /
  // 0.694 is 360.
  root->setSize({1180, 500});
  QTest::qWait(100);
  at = clickedAt({368, 250});
  ASSERT_TRUE(at);
  EXPECT_NEAR(at->x(), 320, 1);
  EXPECT_NEAR(at->y(), 360, 1);

  // 1:1 in a 1180 x 760 window: the 1280 x 720 picture stands 20 down, here scrolled 100 across.
  window.resize(1180, 760);
  root->setSize({1180, 760});
  session->setOneToOne(true);
  QTest::qWait(100);
  item("oneToOneView")->setProperty("contentX", 100);
  QTest::qWait(100);
  // No scaling here, only offsets: 220 + 100 scrolled is 320, and 380 - 20 of top margin is 360.
  at = clickedAt({220, 380});
  ASSERT_TRUE(at);
  EXPECT_NEAR(at->x(), 320, 1);
  EXPECT_NEAR(at->y(), 360, 1);
  window.grabWindow().save(QStringLiteral(QUORVANE_SCREENSHOTS "/live-one-to-one-1180x760.png"));
}

TEST_F(LiveInput, TypingShortcutsHeldKeysAndTheWheelArrive) {
  goLive({900, 620});
  QTest::mouseClick(&window, Qt::LeftButton, {}, {450, 400});
  size_t from = recorder.events().size();
  for (const char c : std::string_view("hello")) QTest::keyClick(&window, c);
  QTest::keyClick(&window, Qt::Key_K, Qt::ControlModifier);
  // QTest turns the modifier into key events of its own around K, so Control's release is the last
  // event of the whole sequence.
  std::vector<std::string> seen = eventsUntil(from, "up Control_L");
  EXPECT_THAT(seen, Contains("down k"));
  EXPECT_EQ(recorder.typedText().substr(0, 5), "hello");
  const auto control = std::find(seen.begin(), seen.end(), "down Control_L");
  ASSERT_NE(control, seen.end());
  // Matches everything from Control's press to the end of the log, so a stray or reordered event
  // inside the chord fails the test.
  EXPECT_THAT(std::vector(control, seen.end()),
              ElementsAre("down Control_L", "down k", "up k", "up Control_L"));

  // Held: the window system repeats the press and slips false releases in between.
  from = recorder.events().size();
  // These events are built by hand because the auto-repeat flag has to be set on some of them. The
  // first press and the last release carry it as false; the three pairs between carry it as true.
  QKeyEvent press = key(QEvent::KeyPress, Qt::Key_A, "a");
  QCoreApplication::sendEvent(&window, &press);
  for (int i = 0; i < 3; ++i) {
    QKeyEvent falseRelease = key(QEvent::KeyRelease, Qt::Key_A, "a", true);
    QKeyEvent repeat = key(QEvent::KeyPress, Qt::Key_A, "a", true);
    QCoreApplication::sendEvent(&window, &falseRelease);
    QCoreApplication::sendEvent(&window, &repeat);
    QTest::qWait(30);
  }
  QKeyEvent release = key(QEvent::KeyRelease, Qt::Key_A, "a");
  QCoreApplication::sendEvent(&window, &release);
  seen = eventsUntil(from, "up a");
  EXPECT_EQ(std::ranges::count(seen, "up a"), 1) << "no false release reaches the host";
  EXPECT_EQ(seen.back(), "up a");
  EXPECT_GE(std::ranges::count(seen, "down a"), 1);

  from = recorder.events().size();
  const QPoint point(450, 300);
  // An angle delta of 120 is one wheel notch. X11 reports the wheel as buttons, 5 for down and 4
  // for up, and the upward notch is sent last, so button 4's release ends the wait.
  for (const int notch : {-120, 120}) {
    QWheelEvent wheel(point, window.mapToGlobal(point), {}, {0, notch}, Qt::NoButton, {}, Qt::NoScrollPhase,
                      false);
    QCoreApplication::sendEvent(&window, &wheel);
  }
  seen = eventsUntil(from, "release 4");
  EXPECT_THAT(seen, Contains("press 5")) << "down";
  EXPECT_THAT(seen, Contains("press 4")) << "up";
}

TEST_F(LiveInput, NothingStaysHeldAfterTheFocusIsLost) {
  goLive({900, 620});
  const size_t from = recorder.events().size();
  QTest::mousePress(&window, Qt::LeftButton, {}, {450, 400});
  QTest::keyPress(&window, Qt::Key_Shift);
  // Both presses must have arrived before the focus moves; otherwise there would be nothing held
  // on the host to let go of.
  ASSERT_TRUE(recorder.waitFor("down Shift_L", from));
  ASSERT_TRUE(recorder.waitFor("press 1", from));
  // The text field lies outside the viewer screen, so this takes the focus from the session while
  // the key and the button are still down. The test's own releases come after the check and cannot
  // account for the events it finds.
  item("localPanel")->forceActiveFocus();
  const std::vector<std::string> seen = eventsUntil(from, "up Shift_L");
  EXPECT_THAT(seen, Contains("release 1"));
  QTest::keyRelease(&window, Qt::Key_Shift);
  QTest::mouseRelease(&window, Qt::LeftButton, {}, {450, 400});
}

TEST_F(LiveInput, AWrongPasswordShowsTheErrorAndRetryWorks) {
  open({900, 620}, "not-the-password");
  ASSERT_TRUE(QTest::qWaitFor([&] { return session->capsuleMode() == app::ViewerSession::Error; }, 60'000))
      << session->statusLine().toStdString();
  EXPECT_FALSE(session->statusLine().isEmpty());
  QTest::qWait(400);
  window.grabWindow().save(QStringLiteral(QUORVANE_SCREENSHOTS "/live-wrong-password-900x620.png"));

  // The same session is kept and only its password changes, so the retry must pick up the new
  // value. The two connectP2p calls expected below are the failed attempt and this one.
  session->setProperty("password", QString::fromLatin1(RunningAgent::kPassword));
  const QList<QQuickItem*> parts = item("capsule")->findChildren<QQuickItem*>();
  const auto retry = std::ranges::find_if(parts, [](QQuickItem* part) {
    return part->property("label").toString() == "重试" && part->isVisible();
  });
  ASSERT_NE(retry, parts.end());
  QTest::mouseClick(&window, Qt::LeftButton, {},
                    (*retry)->mapToScene({(*retry)->width() / 2, (*retry)->height() / 2}).toPoint());
  ASSERT_TRUE(QTest::qWaitFor([&] { return session->live(); }, 60'000))
      << session->statusLine().toStdString();
  EXPECT_EQ(methods->calls.count("connectP2p"), 2);
}

TEST_F(LiveInput, LeavingDisconnectsOnceAndStartsTheLogUpload) {
  int logReads = 0;
  app::AutoLogUploader uploader(
      *signedIn.store, *signedIn.auth, app::RemoteEngine(),
      [&logReads](qint64) {
        ++logReads;
        return std::pair<qint64, QStringList>{1, {QStringLiteral("主机日志")}};
      },
      std::chrono::milliseconds(0));
  signedIn.store->acceptTerms();  // logs go up only for a user who took the terms
  // Installed before the screen opens. The uploader is local to this test, and its callback counts
  // into a local too, which is why the wait at the end also requires that it is no longer busy.
  app::SessionServices::install(
      {.store = signedIn.store.get(), .auth = signedIn.auth.get(), .logUploader = &uploader});
  goLive({900, 620});
  methods->calls.clear();
  // The position is read once, so the second click falls on the same spot whatever the first one
  // did to the button.
  const QPoint leave = centreOf("hudDisconnect");
  QTest::mouseClick(&window, Qt::LeftButton, {}, leave);
  QTest::mouseClick(&window, Qt::LeftButton, {}, leave);
  QTest::qWait(300);
  EXPECT_EQ(methods->calls.count("disconnect"), 1);
  EXPECT_FALSE(session->live());
  EXPECT_EQ(logReads, 0) << "not before the screen goes";

  root.reset();  // the page closes
  ASSERT_TRUE(QTest::qWaitFor([&] { return logReads == 1 && !uploader.isBusy(); }, 10'000));
  EXPECT_EQ(methods->calls.count("disconnect"), 2) << "one more as the screen goes";
}

TEST_F(LiveInput, TheHudsClicksNeverReachTheHost) {
  goLive({1180, 760});
  size_t from = recorder.events().size();
  QTest::mouseMove(&window, centreOf("hudWin"));
  QTest::mouseClick(&window, Qt::LeftButton, {}, centreOf("hudWin"));
  QQuickItem* capsule = item("capsule");
  const QPoint between = capsule->mapToScene({capsule->width() * 0.3, capsule->height() / 2}).toPoint();
  QTest::mouseClick(&window, Qt::LeftButton, {}, between);
  // The absence of an event cannot be waited for, so a fixed time is allowed for a stray click to
  // show up. The Super key proves that the button worked and that input was flowing.
  QTest::qWait(800);
  std::vector<std::string> seen;
  seen = recorder.events();
  seen.erase(seen.begin(), seen.begin() + static_cast<long>(from));
  EXPECT_THAT(seen, Contains("down Super_L")) << testing::PrintToString(seen);
  EXPECT_THAT(seen, Not(Contains("press 1")));

  // Once the bar has slid away, the same place is the picture's.
  QTest::mouseMove(&window, {590, 500});
  // The pointer has left the bar, so its hide delay runs out; the extra 400 ms leaves room for the
  // slide. A disabled capsule takes no mouse events, which lets the click through to the picture.
  QTest::qWait(app::ViewerHudState::kAutoHideMs + 400);
  ASSERT_FALSE(capsule->isEnabled());
  from = recorder.events().size();
  QTest::mouseClick(&window, Qt::LeftButton, {}, between);
  seen = eventsUntil(from, "release 1");
  EXPECT_THAT(seen, Contains("press 1"));
}

}  // namespace
}  // namespace quorvane::test
