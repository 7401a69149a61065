#include <QtQml/qqmlextensionplugin.h>

#include <QDir>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <tuple>

#include "app/design/app_theme.h"
#include "app/services/host_manager.h"
#include "app/shell/captcha_view_model.h"
#include "app/shell/login_view_model.h"
#include "app/shell/shell_view_model.h"
#include "shell_fixture.h"
#include "support/desktop/desktop.h"
#include "support/service/captcha_solver.h"

Q_IMPORT_QML_PLUGIN(Quorvane_DesignPlugin)
Q_IMPORT_QML_PLUGIN(Quorvane_ShellPlugin)

namespace quorvane::test {
namespace {

using app::design::AppTheme;

// The three root screens chosen by key, under the window's overlay, as the app's root view does.
const char* const kRoot = R"(
import QtQuick
import Quorvane.Design
import Quorvane.Shell
Rectangle {
    id: root
    property string key: "onboarding"
    color: AppTheme.colors.background
    Loader {
        id: screen
        anchors.fill: parent
        sourceComponent: root.key === "onboarding" ? onboarding : root.key === "login" ? login : desktop
    }
    Component { id: onboarding; OnboardingWelcomeScreen {} }
    Component { id: login; LoginScreen {} }
    Component { id: desktop; DesktopShell {} }
    QvOverlayHost { anchors.fill: parent; backdrop: screen }
}
)";

QByteArray pngBytes(const QString& dataUrl) {
  return QByteArray::fromBase64(dataUrl.section(u',', 1).toLatin1());
}

ByteView view(const QByteArray& data) {
  return {reinterpret_cast<const uint8_t*>(data.constData()), static_cast<size_t>(data.size())};
}

class FirstRunFlow : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    QDir().mkpath(QStringLiteral(QUORVANE_SCREENSHOTS));
    app::HostManagerOptions options{.agentFolder = QStringLiteral(QUORVANE_AGENT_FOLDER),
                                    .serviceHost = qt(service.host()),
                                    .signalingUrl = qt(service.signalingUrl())};
    host = std::make_unique<app::HostManager>(*store, *auth, options);
    settle(host->init());
    app::ShellServices::install({.store = store.get(),
                                 .auth = auth.get(),
                                 .hostManager = host.get(),
                                 .serviceUrl = qt(service.url())});

    qml.addImportPath(QStringLiteral("qrc:/qt/qml"));
    QQmlComponent component(&qml);
    component.setData(kRoot, QUrl(QStringLiteral("qrc:/root.qml")));
    ASSERT_TRUE(component.isReady()) << component.errorString().toStdString();
    root = qobject_cast<QQuickItem*>(component.create());
    ASSERT_NE(root, nullptr);
    root->setParentItem(window.contentItem());
    QObject::connect(store.get(), &app::LocalStore::changed, root, [this] { follow(); });
    QObject::connect(auth.get(), &app::AuthService::changed, root, [this] { follow(); });
    follow();
    resize({1180, 760});
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  }

  void TearDown() override {
    delete root;
    root = nullptr;
    if (host) settle(host->stopHost());
    host.reset();
    ShellTest::TearDown();
  }

  /// The key the root view shows for the present state.
  void follow() {
    AppTheme::instance().setThemeMode(int(store->themeMode()));
    const char* key = store->acceptedTermsVersion() < app::LocalStore::kTermsVersion ? "onboarding"
                      : auth->isLoggedIn()                                           ? "desktop"
                                                                                     : "login";
    root->setProperty("key", QString::fromLatin1(key));
  }

  void resize(QSize size) {
    window.resize(size);
    root->setSize(size);
  }

  QQuickItem* item(const char* name) {
    QQuickItem* found = nullptr;
    (void)QTest::qWaitFor(
        [&] {
          const auto all = root->findChildren<QQuickItem*>(QString::fromLatin1(name));
          for (QQuickItem* candidate : all) {
            if (candidate->isVisible() && candidate->width() > 0) found = candidate;
          }
          return found != nullptr;
        },
        5000);
    if (found == nullptr) ADD_FAILURE() << "no visible item " << name;
    return found;
  }

  QPoint centreOf(QQuickItem* target, QPointF fraction = {0.5, 0.5}) {
    return target->mapToScene({target->width() * fraction.x(), target->height() * fraction.y()}).toPoint();
  }

  void click(const char* name, QPointF fraction = {0.5, 0.5}) {
    QQuickItem* target = item(name);
    if (target == nullptr) return;
    QTest::mouseClick(&window, Qt::LeftButton, {}, centreOf(target, fraction));
    QTest::qWait(30);
  }

  /// Key presses that carry each character, as a keyboard or an input method sends them.
  void typeText(const QString& text) { typeCharacters(window, text); }

  void type(const char* field, const QString& text) {
    click(field);
    typeText(text);
  }

  /// Waits for a dialog's closing animation to end.
  void waitGone(const char* name) {
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return root->findChildren<QQuickItem*>(QString::fromLatin1(name)).isEmpty(); }, 5000))
        << name;
  }

  QString textOf(const char* name) {
    return item(name) ? item(name)->property("text").toString() : QString();
  }

  /// A press, small steps and a release: a drag as a hand makes it.
  void drag(QPoint from, int dx) {
    QTest::mousePress(&window, Qt::LeftButton, {}, from);
    const int steps = 12;
    for (int i = 1; i <= steps; ++i) {
      QTest::mouseMove(&window, from + QPoint(dx * i / steps, 0));
      QTest::qWait(16);
    }
    QTest::mouseRelease(&window, Qt::LeftButton, {}, from + QPoint(dx, 0));
  }

  /// Drags the open captcha's thumb to the gap, as a user who sees the pictures would.
  void solveCaptcha() {
    auto* captcha = root->findChild<app::CaptchaViewModel*>();
    ASSERT_NE(captcha, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return captcha->status() == app::CaptchaViewModel::Ready; }, 20'000));
    QQuickItem* pictures = item("captchaPictures");
    ASSERT_NE(pictures, nullptr);
    const auto g = app::CaptchaGeometry::of(window.width(), captcha->backgroundSize(), captcha->pieceSize());
    const int gap =
        findGap(view(pngBytes(captcha->backgroundSource())), view(pngBytes(captcha->pieceSource())));
    const double fraction = gap * pictures->width() / captcha->backgroundSize().width() / g.pieceTravel;
    QQuickItem* thumb = item("aj_captcha_slider_thumb");
    drag(centreOf(thumb), qRound(fraction * g.thumbTravel));
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return root->findChild<app::CaptchaViewModel*>() == nullptr; }, 20'000));
  }

  /// Both themes at the smallest and the default size.
  void shoot(const QString& name) {
    const int mode = AppTheme::instance().themeMode();
    const QSize size = window.size();
    for (const int theme : {AppTheme::Light, AppTheme::Dark}) {
      for (const QSize s : {QSize(900, 620), QSize(1180, 760)}) {
        AppTheme::instance().setThemeMode(theme);
        resize(s);
        QTest::qWait(450);
        const QImage picture = window.grabWindow();
        picture.save(QStringLiteral("%1/%2-%3-%4.png")
                         .arg(QStringLiteral(QUORVANE_SCREENSHOTS), name,
                              theme == AppTheme::Light ? QStringLiteral("light") : QStringLiteral("dark"))
                         .arg(s.width()));
      }
    }
    AppTheme::instance().setThemeMode(mode);
    resize(size);
    QTest::qWait(300);
  }

  [[nodiscard]] QString key() const { return root->property("key").toString(); }

  /// Where each of these items stands in the window, once any motion has ended.
  std::vector<QPointF> placesOf(std::initializer_list<const char*> names) {
    QTest::qWait(400);
    std::vector<QPointF> places;
    for (const char* name : names) places.push_back(item(name) ? item(name)->mapToScene({0, 0}) : QPointF());
    return places;
  }

  // Drawn without OpenGL: the window system here is off screen.
  const bool softwareRendering = [] {
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    return true;
  }();
  QQmlEngine qml;
  QQuickWindow window;
  // The effects module asks the display for OpenGL once per engine; asked before the agent's screen
  // exists, it holds no connection that the screen's end would break.
  const bool effectsProbed = [this] {
    qml.addImportPath(QStringLiteral("qrc:/qt/qml"));
    QQmlComponent probe(&qml);
    probe.setData("import QtQuick\nimport Qt5Compat.GraphicalEffects\nGaussianBlur {}", QUrl());
    delete probe.create();
    return true;
  }();
  // The host agent's screen.
  const Desktop desktop{1280, 900};
  std::unique_ptr<app::HostManager> host;
  QQuickItem* root = nullptr;
};

TEST_F(FirstRunFlow, TermsRegistrationShellSignOutAndSignIn) {
  // First start: the terms.
  ASSERT_EQ(key(), QStringLiteral("onboarding"));
  shoot(QStringLiteral("onboarding"));
  // A message moves nothing under the pointer: the next click lands where it was aimed.
  const auto termsControls = {"consentBox", "acceptButton", "declineButton"};
  const auto termsPlaces = placesOf(termsControls);
  click("acceptButton");
  EXPECT_TRUE(item("agreeError") != nullptr);
  EXPECT_EQ(placesOf(termsControls), termsPlaces);
  EXPECT_EQ(item("agreeError")->opacity(), 1);
  shoot(QStringLiteral("onboarding-hint"));
  click("agreementLink");
  ASSERT_NE(item("legalText"), nullptr);
  EXPECT_TRUE(textOf("legalTitle").contains(QStringLiteral("用户服务协议")));
  shoot(QStringLiteral("agreement"));
  click("legalClose");
  waitGone("legalText");
  // A title opens its document and leaves the box as it was.
  EXPECT_FALSE(item("consentBox")->property("checked").toBool());
  click("privacyLink");
  EXPECT_TRUE(textOf("legalTitle").contains(QStringLiteral("隐私政策")));
  shoot(QStringLiteral("privacy"));
  click("legalClose");
  waitGone("legalText");
  EXPECT_FALSE(item("consentBox")->property("checked").toBool());
  // Tab reaches both titles, shows the ring on them, and Space or Return opens their documents.
  for (const auto& [link, key, title] : {std::tuple{"agreementLink", Qt::Key_Space, "用户服务协议"},
                                         std::tuple{"privacyLink", Qt::Key_Return, "隐私政策"}}) {
    SCOPED_TRACE(link);
    QQuickItem* target = item(link);
    ASSERT_NE(target, nullptr);
    for (int i = 0; i < 12 && !target->hasActiveFocus(); ++i) QTest::keyClick(&window, Qt::Key_Tab);
    ASSERT_TRUE(target->hasActiveFocus());
    auto* ring = target->findChild<QQuickItem*>(QStringLiteral("qvFocusRing"));
    ASSERT_NE(ring, nullptr);
    EXPECT_TRUE(ring->isVisible());
    QTest::keyClick(&window, key);
    ASSERT_NE(item("legalText"), nullptr);
    EXPECT_TRUE(textOf("legalTitle").contains(QString::fromUtf8(title)));
    click("legalClose");
    waitGone("legalText");
  }
  EXPECT_FALSE(item("consentBox")->property("checked").toBool());
  click("consentBox");
  click("acceptButton");
  ASSERT_TRUE(QTest::qWaitFor([&] { return key() == QStringLiteral("login"); }, 5000));

  // Registration: the form's errors in their order, then a real drag of the captcha.
  shoot(QStringLiteral("sign-in"));
  const auto signInFields = {"modeSwitch", "phoneField", "passwordField", "captchaRow", "submitButton"};
  const auto signInPlaces = placesOf(signInFields);
  click("submitButton");
  EXPECT_EQ(textOf("errorText"), QStringLiteral("请输入有效的手机号"));
  EXPECT_EQ(placesOf(signInFields), signInPlaces);
  shoot(QStringLiteral("sign-in-error"));
  QQuickItem* fade = item("errorFade");
  ASSERT_NE(fade, nullptr);
  click("modeSwitch", {0.75, 0.5});
  // A cleared message fades out with its text, not as an empty box. The fade takes a quarter of a
  // second, which a loaded machine may spend elsewhere: then only its end is seen.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !fade->isVisible() || fade->opacity() < 0.9; }, 1000));
  QQuickItem* fadingText = fade->findChild<QQuickItem*>("errorText");
  if (fade->isVisible()) {
    EXPECT_EQ(fadingText->property("text").toString(), QStringLiteral("请输入有效的手机号"));
    window.grabWindow().save(QStringLiteral(QUORVANE_SCREENSHOTS "/sign-in-error-fading.png"));
  }
  ASSERT_TRUE(QTest::qWaitFor([&] { return !fade->isVisible(); }, 1000));
  EXPECT_EQ(fadingText->property("text").toString(), QString());
  const auto registerFields = {"phoneField",        "passwordField", "nicknameField",
                               "confirmationField", "captchaRow",    "submitButton"};
  const auto registerPlaces = placesOf(registerFields);
  type("phoneField", QStringLiteral("138 1234-5678"));
  type("passwordField", QStringLiteral("12345"));
  type("confirmationField", QStringLiteral("different"));
  type("nicknameField", QStringLiteral("书房的电脑"));
  click("submitButton");
  EXPECT_EQ(textOf("errorText"), QStringLiteral("密码长度至少为 6 位"));
  EXPECT_EQ(placesOf(registerFields), registerPlaces);
  type("passwordField", QStringLiteral("6"));
  click("submitButton");
  EXPECT_EQ(textOf("errorText"), QStringLiteral("两次输入的密码不一致"));
  EXPECT_EQ(placesOf(registerFields), registerPlaces);
  shoot(QStringLiteral("register-error"));
  click("confirmationField");
  QTest::keyClick(&window, Qt::Key_A, Qt::ControlModifier);
  typeText(QStringLiteral("123456"));
  click("submitButton");
  ASSERT_NE(item("aj_captcha_slider_thumb"), nullptr);
  {
    auto* captcha = root->findChild<app::CaptchaViewModel*>();
    ASSERT_TRUE(QTest::qWaitFor([&] { return captcha->status() == app::CaptchaViewModel::Ready; }, 20'000));
  }
  shoot(QStringLiteral("captcha"));
  {
    // The dialog wraps the puzzle: its margins are even.
    QQuickItem* pictures = item("captchaPictures");
    QQuickItem* panel = pictures->parentItem();
    while (panel != nullptr && panel->objectName() != QStringLiteral("dialogPanel"))
      panel = panel->parentItem();
    ASSERT_NE(panel, nullptr);
    const double left = pictures->mapToItem(panel, {0, 0}).x();
    EXPECT_DOUBLE_EQ(left, 20);
    EXPECT_DOUBLE_EQ(panel->width() - left - pictures->width(), 20);
  }
  solveCaptcha();
  ASSERT_TRUE(QTest::qWaitFor([&] { return key() == QStringLiteral("desktop"); }, 20'000));
  EXPECT_EQ(auth->user()->phone, QStringLiteral("13812345678"));
  EXPECT_EQ(auth->user()->nickname, QStringLiteral("书房的电脑"));

  // The shell, with this computer online.
  ASSERT_TRUE(QTest::qWaitFor([&] { return host->isRunning() && host->signalingOnline(); }, 20'000))
      << host->statusText().toStdString();
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return service.isOnline(auth->token().toStdString(), store->hostDeviceId().toStdString()); },
      20'000));
  EXPECT_TRUE(
      QTest::qWaitFor([&] { return textOf("hostPillText").startsWith(QStringLiteral("信令已在线")); }, 5000));
  shoot(QStringLiteral("shell-remote"));
  click("railEntry3");
  ASSERT_NE(item("accountName"), nullptr);
  EXPECT_EQ(textOf("accountName"), QStringLiteral("书房的电脑"));
  shoot(QStringLiteral("settings"));
  click("editPort");
  ASSERT_NE(item("portField"), nullptr);
  shoot(QStringLiteral("port-dialog"));
  QTest::keyClick(&window, Qt::Key_Escape);
  waitGone("portField");
  click("changePassword");
  shoot(QStringLiteral("password-dialog"));
  QTest::keyClick(&window, Qt::Key_Escape);
  waitGone("newPassword");

  // Closing the window asks, since the setting says so.
  window.close();
  ASSERT_NE(item("closeAndQuit"), nullptr);
  shoot(QStringLiteral("close-ask"));
  QTest::keyClick(&window, Qt::Key_Escape);
  waitGone("closeAndQuit");
  // Closing into the tray, on a desktop without one, minimises the window; the agent keeps running.
  window.close();
  click("closeToTray");
  EXPECT_TRUE(QTest::qWaitFor([&] { return window.windowStates().testFlag(Qt::WindowMinimized); }, 3000));
  EXPECT_TRUE(host->isRunning());
  window.showNormal();
  waitGone("closeToTray");

  // Sign-out stops the host agent and returns to sign-in.
  click("logout");
  ASSERT_NE(item("confirmLogout"), nullptr);
  shoot(QStringLiteral("logout-dialog"));
  click("confirmLogout");
  ASSERT_TRUE(QTest::qWaitFor([&] { return key() == QStringLiteral("login"); }, 10'000));
  EXPECT_FALSE(host->isRunning());

  // Sign-in: the captcha first from its row, then a double click sends one request.
  type("phoneField", QStringLiteral("13812345678"));
  type("passwordField", QStringLiteral("123456"));
  click("captchaRow");
  solveCaptcha();
  auto* login = root->findChild<app::LoginViewModel*>();
  ASSERT_NE(login, nullptr);
  ASSERT_TRUE(login->verified());
  shoot(QStringLiteral("sign-in-verified"));
  int requests = 0;
  QObject::connect(login, &app::LoginViewModel::changed, root,
                   [&requests, login] { requests = std::max(requests, login->requestCount()); });
  QQuickItem* submit = item("submitButton");
  QTest::mouseDClick(&window, Qt::LeftButton, {}, centreOf(submit));
  ASSERT_TRUE(QTest::qWaitFor([&] { return key() == QStringLiteral("desktop"); }, 20'000));
  EXPECT_EQ(requests, 1);
}

}  // namespace
}  // namespace quorvane::test
