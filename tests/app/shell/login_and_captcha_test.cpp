#include <QSignalSpy>
#include <QUrl>

#include "app/services/captcha_client.h"
#include "app/shell/captcha_view_model.h"
#include "app/shell/login_view_model.h"
#include "shell_fixture.h"
#include "support/service/captcha_solver.h"

namespace quorvane::test {
namespace {

using app::CaptchaViewModel;
using app::LoginViewModel;

QByteArray bytesOfDataUrl(const QString& source) {
  return QByteArray::fromBase64(source.section(u',', 1).toLatin1());
}

ByteView view(const QByteArray& data) {
  return {reinterpret_cast<const uint8_t*>(data.constData()), static_cast<size_t>(data.size())};
}

class LoginTest : public ShellTest {
 protected:
  /// Types as a user would.
  void fill(LoginViewModel& login, int mode, const QString& phone, const QString& password,
            const QString& confirmation = {}, const QString& nickname = {}) {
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

TEST_F(LoginTest, RegistersWithASolvedCaptchaAndSendsOneRequestForADoubleClick) {
  LoginViewModel login(*store, *auth);
  fill(login, LoginViewModel::Register, QStringLiteral("138 1234-5678"), QStringLiteral("      "),
       QStringLiteral("      "), QStringLiteral("   "));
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
  EXPECT_EQ(auth->user()->phone, QStringLiteral("13812345678"));
  EXPECT_EQ(auth->user()->nickname, QString());

  // The blank password was sent as typed: it signs in again, and a shorter one does not.
  settle(auth->logout());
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
  login.finishCaptcha(qt(service.passCaptcha()));
  ASSERT_TRUE(QTest::qWaitFor([&] { return login.errorCount() > 0; }, 20'000));
  EXPECT_FALSE(login.errorText().isEmpty());
  EXPECT_FALSE(login.busy());
  EXPECT_FALSE(login.verified());
  EXPECT_FALSE(auth->isLoggedIn());
  EXPECT_EQ(login.phone(), QStringLiteral("13900001111"));

  login.submit();
  EXPECT_EQ(asked.count(), 2);
  login.finishCaptcha(qt(service.passCaptcha()));
  EXPECT_TRUE(QTest::qWaitFor([&] { return !login.busy(); }, 20'000));
}

TEST_F(LoginTest, ChangingTheModeForgetsTheVerificationAndTheError) {
  LoginViewModel login(*store, *auth);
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
  login.finishCaptcha({});
  EXPECT_FALSE(login.verified());
  EXPECT_EQ(login.errorText(), QString());
}

class CaptchaTest : public ShellTest {};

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
    EXPECT_DOUBLE_EQ(g.pieceTravel, c.width - c.pieceWidth);
    EXPECT_DOUBLE_EQ(g.thumbTravel, c.width - 46);
  }
}

TEST_F(CaptchaTest, ARefusedPositionShakesAndReloadsThenTheSolvedOnePasses) {
  CaptchaViewModel captcha(qt(service.url()), {});
  QSignalSpy finished(&captcha, &CaptchaViewModel::finished);
  ASSERT_TRUE(QTest::qWaitFor([&] { return captcha.status() == CaptchaViewModel::Ready; }, 20'000));
  ASSERT_TRUE(captcha.hasPictures());
  const auto g = app::CaptchaGeometry::of(420, captcha.backgroundSize(), captcha.pieceSize());
  const int gap =
      findGap(view(bytesOfDataUrl(captcha.backgroundSource())), view(bytesOfDataUrl(captcha.pieceSource())));
  const int imageWidth = captcha.backgroundSize().width();

  // Far from the gap.
  const int wrong = gap > imageWidth / 2 ? 0 : imageWidth - captcha.pieceSize().width();
  captcha.dragBy(wrong * g.width / imageWidth, g.pieceTravel);
  captcha.submit(g.width, g.pieceTravel);
  EXPECT_EQ(captcha.status(), CaptchaViewModel::Checking);
  ASSERT_TRUE(QTest::qWaitFor([&] { return captcha.status() == CaptchaViewModel::Failed; }, 20'000));
  EXPECT_EQ(captcha.failureCount(), 1);
  EXPECT_FALSE(captcha.message().isEmpty());
  EXPECT_EQ(captcha.trackText(), QStringLiteral("位置未对齐，即将刷新"));
  const double heldFraction = captcha.fraction();
  captcha.dragBy(50, g.pieceTravel);  // no dragging while failed
  EXPECT_EQ(captcha.fraction(), heldFraction);
  ASSERT_TRUE(QTest::qWaitFor([&] { return captcha.status() == CaptchaViewModel::Ready; }, 20'000));
  EXPECT_EQ(captcha.fraction(), 0);

  const int solved =
      findGap(view(bytesOfDataUrl(captcha.backgroundSource())), view(bytesOfDataUrl(captcha.pieceSource())));
  captcha.dragBy(solved * g.width / captcha.backgroundSize().width(), g.pieceTravel);
  captcha.submit(g.width, g.pieceTravel);
  ASSERT_TRUE(QTest::qWaitFor([&] { return finished.count() == 1; }, 20'000));
  EXPECT_EQ(captcha.status(), CaptchaViewModel::Success);

  // The verification is what sign-in needs.
  const auto reply = service.call("POST", "/api/auth/register", {},
                                  {{"phone", "13711112222"},
                                   {"password", "secret-1"},
                                   {"captchaVerification", captcha.verification().toStdString()}});
  EXPECT_EQ(reply.status, 200) << reply.body.dump();
}

TEST_F(CaptchaTest, AnUnreachableServiceShowsItsErrorAndCanBeRetried) {
  CaptchaViewModel captcha(QStringLiteral("http://127.0.0.1:1"), {});
  ASSERT_TRUE(QTest::qWaitFor([&] { return captcha.status() == CaptchaViewModel::Error; }, 20'000));
  EXPECT_FALSE(captcha.message().startsWith(QStringLiteral("Exception: ")));
  EXPECT_EQ(captcha.trackText(), QStringLiteral("加载失败，请重试"));
  captcha.reload();
  EXPECT_EQ(captcha.status(), CaptchaViewModel::Loading);
}

}  // namespace
}  // namespace quorvane::test
