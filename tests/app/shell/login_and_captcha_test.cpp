/*
 * Tests sign-in, registration and the slider captcha, partly through the view models alone and
 * partly through a dialog in a window moved by mouse events. A submit passes the form checks, asks
 * for a captcha, and goes on to the service once finishCaptcha brings a verification; error texts
 * and counters show how far it came. A puzzle goes from Loading to Ready and Checking, then to
 * Success, or to Failed and back to Ready with new pictures. The tests find the gap by measuring
 * the loaded pictures, then scale that position to the drag, so it must be measured again after
 * each reload.
 */
#include <QDir>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QUrl>

#include "app/design/app_theme.h"
#include "app/services/auth_service.h"
#include "app/services/captcha_client.h"
#include "app/services/service_tls.h"
#include "app/shell/captcha_view_model.h"
#include "app/shell/login_view_model.h"
#include "scripted_http_server.h"
#include "shell_fixture.h"
#include "support/service/captcha_solver.h"

namespace quorvane::test {
namespace {

using app::CaptchaViewModel;
using app::LoginViewModel;
using app::design::AppTheme;

// Decodes what follows the first comma of a data URL. Without a comma there is nothing to decode
// and the result is empty.
QByteArray bytesOfDataUrl(const QString& source) {
  return QByteArray::fromBase64(source.section(u',', 1).toLatin1());
}

// Built from the array's pointer and size, so keep the array alive while the view is in use. The
// temporaries passed to findGap last until that call has returned.
ByteView view(const QByteArray& data) {
  return {reinterpret_cast<const uint8_t*>(data.constData()), static_cast<size_t>(data.size())};
}

class LoginTest : public ShellTest {
 protected:
  /// Types as a user would.
  void fill(LoginViewModel& login, int mode, const QString& phone, const QString& password,
            const QString& confirmation = {}, const QString& nickname = {}) {
    // Call fill before the captcha is solved: a change of mode forgets the verification and the
    // error text.
    login.setMode(mode);
    login.setPhone(phone);
    login.setPassword(password);
    login.setConfirmation(confirmation);
    login.setNickname(nickname);
  }
};

struct FormCase {
  int mode;
  const char* phone;
  const char* password;
  const char* confirmation;
  const char* error;  ///< Empty: the checks pass and the captcha is asked for.
};

TEST_F(LoginTest, ChecksTheFormInItsOrderBeforeAnyRequest) {
  // A row with several faults must report the first one: "12 34-5" with a 5-character password and
  // a different confirmation gives the phone error, and with a good number the length error. The
  // last two rows pass: letters are accepted in the phone field, and six blanks count as a
  // password of 6 characters.
  const FormCase cases[] = {
      {LoginViewModel::SignIn, "1 2 3 4 5", "secret1", "", "请输入有效的手机号"},
      {LoginViewModel::Register, "12 34-5", "12345", "other", "请输入有效的手机号"},
      {LoginViewModel::Register, "138 1234-5678", "12345", "different", "密码长度至少为 6 位"},
      {LoginViewModel::Register, "13812345678", "secret1", "secret2", "两次输入的密码不一致"},
      {LoginViewModel::SignIn, "abcdefg", "secret1", "", ""},
      {LoginViewModel::Register, "138-1234-5678", "      ", "      ", ""},
  };
  for (const FormCase& c : cases) {
    SCOPED_TRACE(c.phone);
    // A new view model for each row starts the counters at zero. The spy is attached before
    // submit, so a request for the captcha made during that call is counted.
    LoginViewModel login(*store, *auth);
    QSignalSpy asked(&login, &LoginViewModel::captchaRequested);
    fill(login, c.mode, QString::fromUtf8(c.phone), QString::fromUtf8(c.password),
         QString::fromUtf8(c.confirmation));
    login.submit();
    EXPECT_EQ(login.errorText(), QString::fromUtf8(c.error));
    EXPECT_EQ(asked.count(), *c.error == 0 ? 1 : 0);
    EXPECT_EQ(login.errorCount(), *c.error == 0 ? 0 : 1);
    // A dialog closed without success ends the submit with its own text, and nothing is sent.
    if (*c.error == 0) {
      login.finishCaptcha({});
      EXPECT_EQ(login.errorText(), QStringLiteral("请完成安全滑块验证后再继续"));
    }
    EXPECT_EQ(login.requestCount(), 0);
  }
}

TEST_F(LoginTest, AnUnencryptedServiceBeyondThisComputerIsRefusedOnTheCardItself) {
  // The address comes from a block reserved for documentation. The refusal has to come before any
  // connection, which the request count of 0 confirms.
  app::AuthService plain(*store,
                         {.address = app::ServiceAddress::at(QStringLiteral("http://192.0.2.1:23880"))});
  for (const int mode : {LoginViewModel::SignIn, LoginViewModel::Register}) {
    SCOPED_TRACE(mode);
    LoginViewModel login(*store, plain);
    QSignalSpy asked(&login, &LoginViewModel::captchaRequested);
    fill(login, mode, QStringLiteral("13812345678"), QStringLiteral("secret1"), QStringLiteral("secret1"));
    login.submit();
    EXPECT_EQ(login.errorText(), app::kUnencryptedAddress);
    // The captcha can also be opened without submit, and this way in must be refused too. The form
    // is filled in correctly, so the error can only be about the address.
    login.startCaptcha();
    EXPECT_EQ(login.errorText(), app::kUnencryptedAddress);
    EXPECT_EQ(asked.count(), 0);
    EXPECT_EQ(login.requestCount(), 0);
  }
}

TEST_F(LoginTest, RegistersWithASolvedCaptchaAndSendsOneRequestForADoubleClick) {
  LoginViewModel login(*store, *auth);
  fill(login, LoginViewModel::Register, QStringLiteral("138 1234-5678"), QStringLiteral("      "),
       QStringLiteral("      "), QStringLiteral("   "));
  // With the captcha solved beforehand, the first submit has nothing left to ask for and sends at
  // once. The second comes while the first is busy and is dropped, so the request count stays at
  // 1.
  login.startCaptcha();
  login.finishCaptcha(qt(service.passCaptcha()));
  ASSERT_TRUE(login.verified());
  login.submit();
  login.submit();
  EXPECT_TRUE(login.busy());
  ASSERT_TRUE(QTest::qWaitFor([&] { return !login.busy(); }, 20'000));
  EXPECT_EQ(login.requestCount(), 1);
  EXPECT_EQ(login.errorText(), QString());
  ASSERT_TRUE(auth->isLoggedIn());
  // The phone number loses its blanks and hyphen, and a nickname of blanks becomes empty. Only the
  // password keeps its blanks.
  EXPECT_EQ(auth->user()->phone, QStringLiteral("13812345678"));
  EXPECT_EQ(auth->user()->nickname, QString());

  // The blank password was sent as typed: it signs in again, and a shorter one does not.
  settle(auth->logout());
  // Signs in by calling the service directly, past the view model, to learn which password was
  // stored. It returns the whole reply, and each call brings a captcha verification of its own.
  const auto token = [&](const char* password) {
    return service.call(
        "POST", "/api/auth/login", {},
        {{"phone", "13812345678"}, {"password", password}, {"captchaVerification", service.passCaptcha()}});
  };
  EXPECT_EQ(token("      ").status, 200);
  EXPECT_NE(token("     ").status, 200);
}

TEST_F(LoginTest, AFailedSignInShowsTheServiceTextAndAsksForAFreshCaptcha) {
  service.signUp("13900001111", "right-password");
  LoginViewModel login(*store, *auth);
  QSignalSpy asked(&login, &LoginViewModel::captchaRequested);
  fill(login, LoginViewModel::SignIn, QStringLiteral("13900001111"), QStringLiteral("wrong-password"));
  login.submit();
  ASSERT_EQ(asked.count(), 1);
  // The submit was waiting for this result and goes on by itself; no second submit is needed.
  login.finishCaptcha(qt(service.passCaptcha()));
  ASSERT_TRUE(QTest::qWaitFor([&] { return login.errorCount() > 0; }, 20'000));
  EXPECT_FALSE(login.errorText().isEmpty());
  EXPECT_FALSE(login.busy());
  // A failed sign-in drops the verification, so the next submit has to ask again and the count of
  // requests for a captcha goes from 1 to 2. The phone number stays in the form.
  EXPECT_FALSE(login.verified());
  EXPECT_FALSE(auth->isLoggedIn());
  EXPECT_EQ(login.phone(), QStringLiteral("13900001111"));

  login.submit();
  EXPECT_EQ(asked.count(), 2);
  // The second attempt is left to finish before the view model goes out of scope.
  login.finishCaptcha(qt(service.passCaptcha()));
  EXPECT_TRUE(QTest::qWaitFor([&] { return !login.busy(); }, 20'000));
}

TEST_F(LoginTest, ChangingTheModeForgetsTheVerificationAndTheError) {
  LoginViewModel login(*store, *auth);
  // One digit is too short, so submit stops at the form checks. The captcha opened by startCaptcha
  // does not depend on them and can still be verified.
  login.setPhone(QStringLiteral("1"));
  login.submit();
  login.startCaptcha();
  login.finishCaptcha(QStringLiteral("token---point"));
  ASSERT_TRUE(login.verified());
  login.setMode(LoginViewModel::Register);
  EXPECT_FALSE(login.verified());
  EXPECT_EQ(login.errorText(), QString());
  EXPECT_EQ(login.phone(), QStringLiteral("1"));

  // Closing the dialog from the row changes nothing and shows no error.
  login.startCaptcha();
  // The same empty result leaves an error text when the captcha was opened by submit, because then
  // a submit was waiting for it.
  login.finishCaptcha({});
  EXPECT_FALSE(login.verified());
  EXPECT_EQ(login.errorText(), QString());
}

class CaptchaTest : public ShellTest {};

// The widths fit the window less 80, held between 200 and 340: 250 would give 170 and is raised to
// 200, 900 is cut to 340, and 400 gives 320. Without pictures the height is half the width and the
// piece is 47 wide. With them both follow the scale: 155 high becomes 155 * 320 / 310 = 160, and
// the piece about 48.5.
TEST_F(CaptchaTest, GeometryFollowsTheWindowAndThePictures) {
  struct Case {
    double window;
    QSize background;
    QSize piece;
    double width, height, pieceWidth;
  } const cases[] = {
      {250, {}, {}, 200, 100, 47},
      {900, {}, {}, 340, 170, 47},
      {400, {310, 155}, {47, 155}, 320, 160, 47 * 320.0 / 310},
  };
  for (const Case& c : cases) {
    const auto g = app::CaptchaGeometry::of(c.window, c.background, c.piece);
    EXPECT_DOUBLE_EQ(g.width, c.width);
    EXPECT_DOUBLE_EQ(g.height, c.height);
    EXPECT_DOUBLE_EQ(g.pieceWidth, c.pieceWidth);
    // The piece and the thumb differ in width and so in travel: at a width of 340 without
    // pictures, the piece can move 293 and the thumb 294.
    EXPECT_DOUBLE_EQ(g.pieceTravel, c.width - c.pieceWidth);
    EXPECT_DOUBLE_EQ(g.thumbTravel, c.width - 46);
  }
}

TEST_F(CaptchaTest, ARefusedPositionShakesAndReloadsThenTheSolvedOnePasses) {
  CaptchaViewModel captcha(qt(service.url()), {});
  captcha.setWindowWidth(420);
  QSignalSpy finished(&captcha, &CaptchaViewModel::finished);
  ASSERT_TRUE(QTest::qWaitFor([&] { return captcha.status() == CaptchaViewModel::Ready; }, 20'000));
  ASSERT_TRUE(captcha.hasPictures());
  // The width given here must match setWindowWidth above, or the drags below would be scaled for
  // another picture size.
  const auto g = app::CaptchaGeometry::of(420, captcha.backgroundSize(), captcha.pieceSize());
  const int gap =
      findGap(view(bytesOfDataUrl(captcha.backgroundSource())), view(bytesOfDataUrl(captcha.pieceSource())));
  const int imageWidth = captcha.backgroundSize().width();

  // Far from the gap.
  const int wrong = gap > imageWidth / 2 ? 0 : imageWidth - captcha.pieceSize().width();
  captcha.beginDrag();
  // Turns image pixels into the scale on screen: 263 in an image 310 wide, shown at 340, is about
  // 288.5, which is just the full travel of a piece 47 wide.
  captcha.dragBy(wrong * g.width / imageWidth, g.pieceTravel);
  captcha.endDrag(g.width);
  // Read without a wait, since endDrag itself moves the status to Checking before the reply
  // arrives.
  EXPECT_EQ(captcha.status(), CaptchaViewModel::Checking);
  ASSERT_TRUE(QTest::qWaitFor([&] { return captcha.status() == CaptchaViewModel::Failed; }, 20'000));
  EXPECT_EQ(captcha.failureCount(), 1);
  EXPECT_EQ(captcha.message(), QStringLiteral("拼图未对齐，请重新拖动"));
  EXPECT_EQ(captcha.trackText(), QString()) << "the message line alone tells of the miss";
  // The piece stays where it was let go while the failure shows, and returns to 0 only with the
  // new pictures.
  const double heldFraction = captcha.fraction();
  captcha.dragBy(50, g.pieceTravel);  // no dragging while failed
  EXPECT_EQ(captcha.fraction(), heldFraction);
  ASSERT_TRUE(QTest::qWaitFor([&] { return captcha.status() == CaptchaViewModel::Ready; }, 20'000));
  EXPECT_EQ(captcha.fraction(), 0);

  // The reload brought new pictures, so the gap measured earlier no longer applies.
  const int solved =
      findGap(view(bytesOfDataUrl(captcha.backgroundSource())), view(bytesOfDataUrl(captcha.pieceSource())));
  captcha.beginDrag();
  captcha.dragBy(solved * g.width / captcha.backgroundSize().width(), g.pieceTravel);
  captcha.endDrag(g.width);
  ASSERT_TRUE(QTest::qWaitFor([&] { return finished.count() == 1; }, 20'000));
  EXPECT_EQ(captcha.status(), CaptchaViewModel::Success);

  // The verification is what sign-in needs.
  const auto reply = service.call("POST", "/api/auth/register", {},
                                  {{"phone", "13711112222"},
                                   {"password", "secret-1"},
                                   {"captchaVerification", captcha.verification().toStdString()}});
  EXPECT_EQ(reply.status, 200) << reply.body.dump();
}

/// The dialog as the sign-in screen shows it, in a window of its own, over the real service.
class CaptchaDialogTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    qml.addImportPath(QStringLiteral("qrc:/qt/qml"));
    QQmlComponent component(&qml);
    component.setData(R"(import QtQuick
import Quorvane.Design
import Quorvane.Shell
Rectangle {
    color: AppTheme.colors.surface
    SliderCaptchaDialog { objectName: "dialog"; x: 20; y: 20 }
})",
                      QUrl(QStringLiteral("qrc:/captcha_scene.qml")));
    // If the scene cannot be created the pointer is null, and the assertion prints the component's
    // own errors.
    scene.reset(qobject_cast<QQuickItem*>(component.create()));
    ASSERT_NE(scene, nullptr) << component.errorString().toStdString();
    // Borrowed from the QML tree, so it is valid only while `scene` lives.
    captcha = scene->findChild<CaptchaViewModel*>();
    ASSERT_NE(captcha, nullptr);
    // Sets only the visual parent; `scene` still owns the item.
    scene->setParentItem(window.contentItem());
    resize(420, 360);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ASSERT_TRUE(QTest::qWaitFor([&] { return captcha->status() == CaptchaViewModel::Ready; }, 20'000));
  }

  // The root item is not anchored to the window, so both sizes have to be set. The short wait lets
  // the layout follow.
  void resize(int width, int height) {
    window.resize(width, height);
    scene->setSize(QSizeF(width, height));
    QTest::qWait(50);
  }

  [[nodiscard]] QQuickItem* item(const char* name) const {
    return scene->findChild<QQuickItem*>(QString::fromUtf8(name));
  }

  // The item must exist. Its place and size are read at the time of the call, so ask again after a
  // resize. The scene point serves as the window position that the mouse events need.
  [[nodiscard]] QPoint centreOf(const char* name) const {
    QQuickItem* found = item(name);
    return found->mapToScene({found->width() / 2, found->height() / 2}).toPoint();
  }

  /// Presses the thumb and moves it by `dx` in small steps, as a hand does.
  void pressAndMove(QPoint& at, int dx) {
    at = centreOf("aj_captcha_slider_thumb");
    QTest::mousePress(&window, Qt::LeftButton, {}, at);
    // Multiplying before dividing makes the last step land exactly on `dx`: 25 gives 2, 5, 7 and
    // so on up to 25.
    for (int i = 1; i <= 10; ++i) {
      QTest::mouseMove(&window, at + QPoint(dx * i / 10, 0));
      QTest::qWait(16);
    }
    at += QPoint(dx, 0);
  }

  /// Where the piece's left edge should go, on the thumb's travel, for the gap of the pictures held.
  [[nodiscard]] int thumbStepTo(int imageX) const {
    // The position becomes a share of the piece's travel, and the thumb moves by the same share of
    // its own. For an image 310 wide shown at 340 with a piece 47 wide, 100 becomes 109.7 of
    // 288.5, or 0.38, and 0.38 of the thumb's 294 is about 112.
    const double fraction =
        imageX * captcha->pictureWidth() / captcha->backgroundSize().width() / captcha->pieceTravel();
    return qRound(fraction * captcha->thumbTravel());
  }

  void shoot(const QString& name) {
    // The theme belongs to a shared instance, so the mode found here is put back after both
    // pictures are taken.
    const int mode = AppTheme::instance().themeMode();
    for (const int theme : {AppTheme::Light, AppTheme::Dark}) {
      AppTheme::instance().setThemeMode(theme);
      QTest::qWait(200);
      window.grabWindow().save(
          QStringLiteral("%1/%2-%3.png")
              .arg(QStringLiteral(QUORVANE_SCREENSHOTS), name,
                   theme == AppTheme::Light ? QStringLiteral("light") : QStringLiteral("dark")));
    }
    AppTheme::instance().setThemeMode(mode);
  }

  // Members are destroyed in reverse order: the scene goes before the window that shows it and the
  // engine that made it. Keep them declared in this order.
  QQmlEngine qml;
  QQuickWindow window;
  std::unique_ptr<QQuickItem> scene;
  CaptchaViewModel* captcha = nullptr;
};

TEST_F(CaptchaDialogTest, ThePieceAndThePictureFollowTheLoadedPicturesAndTheWindow) {
  // Saving an image does not create folders, so this has to come before shoot.
  QDir().mkpath(QStringLiteral(QUORVANE_SCREENSHOTS));
  struct Case {
    int window;
    double width;
  };
  // A window of 300 leaves 220 for the picture, while 420 and 900 both end at the largest width,
  // 340.
  for (const Case c : {Case{420, 340}, Case{300, 220}, Case{900, 340}}) {
    SCOPED_TRACE(c.window);
    resize(c.window, 360);
    const QSize background = captcha->backgroundSize();
    const QSize piece = captcha->pieceSize();
    QQuickItem* pictures = item("captchaPictures");
    EXPECT_DOUBLE_EQ(pictures->width(), c.width);
    EXPECT_DOUBLE_EQ(pictures->height(), c.width * background.height() / background.width());
    // The piece is drawn at the scale of the picture, so that it is as large as the gap it fits.
    EXPECT_DOUBLE_EQ(item("captchaPiece")->width(), piece.width() * c.width / background.width());
    EXPECT_DOUBLE_EQ(item("captchaPiece")->height(), pictures->height());
    EXPECT_DOUBLE_EQ(item("captchaTrack")->width(), c.width);
  }
  resize(420, 360);
  shoot(QStringLiteral("captcha-dialog"));
}

TEST_F(CaptchaDialogTest, AnExpiredPuzzleWaitsForTheDragToEndAndAMissSaysSoOnce) {
  // The puzzle expires while the thumb is held: the pictures stay until it is let go.
  captcha->setLifetime(std::chrono::milliseconds(600));
  // The reload fetches a puzzle that runs under the short lifetime just set.
  captcha->reload();
  ASSERT_TRUE(QTest::qWaitFor([&] { return captcha->status() == CaptchaViewModel::Ready; }, 20'000));
  const QString held = captcha->backgroundSource();
  QPoint at;
  pressAndMove(at, 40);
  // Twice the lifetime, so the puzzle is sure to expire while the button is held.
  QTest::qWait(1200);
  EXPECT_EQ(captcha->status(), CaptchaViewModel::Ready);
  EXPECT_EQ(captcha->backgroundSource(), held);
  EXPECT_GT(captcha->fraction(), 0);
  QTest::mouseRelease(&window, Qt::LeftButton, {}, at);
  EXPECT_EQ(captcha->status(), CaptchaViewModel::Loading) << "renewed, not checked";
  ASSERT_TRUE(QTest::qWaitFor([&] { return captcha->status() == CaptchaViewModel::Ready; }, 20'000));
  EXPECT_NE(captcha->backgroundSource(), held);
  EXPECT_EQ(captcha->message(), QStringLiteral("验证码已过期，已自动刷新"));

  // A miss: the line under the track says it, and nothing else does.
  captcha->setLifetime(CaptchaViewModel::kLifetime);
  // The usual lifetime is back before this reload, so the next puzzle does not expire in the
  // middle of the drag.
  captcha->reload();
  ASSERT_TRUE(QTest::qWaitFor([&] { return captcha->status() == CaptchaViewModel::Ready; }, 20'000));
  const int gap = findGap(view(bytesOfDataUrl(captcha->backgroundSource())),
                          view(bytesOfDataUrl(captcha->pieceSource())));
  // Well beside the gap, and far enough for a drag.
  const int wrong = gap > captcha->backgroundSize().width() / 2 ? gap - 80 : gap + 80;
  pressAndMove(at, thumbStepTo(wrong));
  QTest::mouseRelease(&window, Qt::LeftButton, {}, at);
  ASSERT_TRUE(QTest::qWaitFor([&] { return captcha->status() == CaptchaViewModel::Failed; }, 20'000));
  EXPECT_EQ(item("captchaTrackText")->property("text").toString(), QString());
  EXPECT_TRUE(item("captchaMessage")->isVisible());
  EXPECT_EQ(item("captchaMessage")->property("text").toString(), QStringLiteral("拼图未对齐，请重新拖动"));
  shoot(QStringLiteral("captcha-dialog-missed"));
}

TEST_F(CaptchaTest, AnUnreachableServiceShowsItsErrorAndCanBeRetried) {
  CaptchaViewModel captcha(QStringLiteral("http://127.0.0.1:1"), {});
  // The view model starts loading when it is made, so the error comes without any call.
  ASSERT_TRUE(QTest::qWaitFor([&] { return captcha.status() == CaptchaViewModel::Error; }, 20'000));
  EXPECT_FALSE(captcha.message().startsWith(QStringLiteral("Exception: ")));
  EXPECT_EQ(captcha.trackText(), QStringLiteral("加载失败，请重试"));
  captcha.reload();
  // reload() leaves the error state at once, before the new attempt has an outcome.
  EXPECT_EQ(captcha.status(), CaptchaViewModel::Loading);
}

// Closing the puzzle while its picture is on the way: the request fails as the view model goes, and
// its handler finds every member alive and tells nobody.
TEST(CaptchaViewModel, OneClosedWhileItLoadsTellsNobody) {
  // Declared before the view model, so the server is still there when the request is broken off.
  ScriptedHttpServer server;
  server.on(QStringLiteral("/captcha/get"), {.body = "{}", .mode = ScriptedHttpServer::Mode::Hold});
  auto captcha = std::make_unique<CaptchaViewModel>(server.url(), QString());
  // Only once the server holds the request is it certain that closing happens in the middle of a
  // load.
  ASSERT_TRUE(QTest::qWaitFor([&] { return server.heldCount() == 1; }, 10'000));
  // Attached only now, so changes from the start of the load are not counted. The spy outlives the
  // view model, and its count can still be read after the reset.
  QSignalSpy changed(captcha.get(), &CaptchaViewModel::changed);
  captcha.reset();
  EXPECT_EQ(changed.count(), 0);
}

}  // namespace
}  // namespace quorvane::test
