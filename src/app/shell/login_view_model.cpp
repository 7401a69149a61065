#include "app/shell/login_view_model.h"

#include "app/design/app_theme.h"
#include "app/services/auth_service.h"
#include "app/services/local_store.h"
#include "app/services/service_tls.h"
#include "app/shell/shell_services.h"

namespace quorvane::app {

LoginViewModel::LoginViewModel(QObject* parent)
    : QObject(parent), store_(ShellServices::current().store), auth_(ShellServices::current().auth) {
  if (store_ != nullptr) phone_ = store_->authPhone();
}

LoginViewModel::LoginViewModel(LocalStore& store, AuthService& auth, QObject* parent)
    : QObject(parent), store_(&store), auth_(&auth), phone_(store.authPhone()) {}

QString LoginViewModel::normalizedPhone(const QString& typed) {
  QString phone;
  for (const QChar c : typed) {
    if (!c.isSpace() && c != u'-') phone.append(c);
  }
  return phone;
}

void LoginViewModel::setMode(int mode) {
  if (mode == mode_ || (mode != SignIn && mode != Register)) return;
  mode_ = mode;
  errorText_.clear();
  verification_.clear();
  emit changed();
}

void LoginViewModel::setPhone(const QString& text) {
  if (text == phone_) return;
  phone_ = text;
  emit changed();
}

void LoginViewModel::setPassword(const QString& text) {
  if (text == password_) return;
  password_ = text;
  emit changed();
}

void LoginViewModel::setConfirmation(const QString& text) {
  if (text == confirmation_) return;
  confirmation_ = text;
  emit changed();
}

void LoginViewModel::setNickname(const QString& text) {
  const QString limited = text.left(kMaxNicknameLength);
  if (limited == nickname_) return;
  nickname_ = limited;
  emit changed();
}

void LoginViewModel::toggleObscure() {
  obscure_ = !obscure_;
  emit changed();
}

void LoginViewModel::toggleTheme() {
  if (store_ == nullptr) return;
  store_->setThemeMode(design::AppTheme::instance().dark() ? ThemeMode::Light : ThemeMode::Dark);
}

void LoginViewModel::setError(const QString& text) {
  errorText_ = text;
  ++errorCount_;
  emit changed();
}

bool LoginViewModel::refusesServiceAddress() {
  // Neither the captcha nor the request could reach such an address: say so here, not in a dialog
  // that can only fail to load.
  if (auth_ == nullptr || keepsSecrets(QUrl(auth_->address().baseUrl))) return false;
  setError(kUnencryptedAddress);
  return true;
}

void LoginViewModel::startCaptcha() {
  if (busy_ || captchaOpen_) return;
  errorText_.clear();
  if (refusesServiceAddress()) return;
  captchaOpen_ = true;
  submitAfterCaptcha_ = false;
  emit changed();
  emit captchaRequested();
}

void LoginViewModel::finishCaptcha(const QString& verification) {
  if (!captchaOpen_) return;
  captchaOpen_ = false;
  const bool submitting = submitAfterCaptcha_;
  submitAfterCaptcha_ = false;
  if (!verification.isEmpty()) {
    verification_ = verification;
    emit changed();
  }
  if (!submitting) return;
  if (verification.isEmpty()) {
    setError(QStringLiteral("请完成安全滑块验证后再继续"));
    return;
  }
  send();
}

void LoginViewModel::submit() {
  if (busy_ || captchaOpen_) return;
  if (normalizedPhone(phone_).size() < kMinPhoneLength) {
    setError(QStringLiteral("请输入有效的手机号"));
    return;
  }
  if (password_.size() < kMinPasswordLength) {
    setError(QStringLiteral("密码长度至少为 6 位"));
    return;
  }
  if (mode_ == Register && password_ != confirmation_) {
    setError(QStringLiteral("两次输入的密码不一致"));
    return;
  }
  if (refusesServiceAddress()) return;
  if (verification_.isEmpty()) {
    captchaOpen_ = true;
    submitAfterCaptcha_ = true;
    emit captchaRequested();
    return;
  }
  send();
}

void LoginViewModel::send() {
  if (auth_ == nullptr) return;
  busy_ = true;
  errorText_.clear();
  ++requestCount_;
  emit changed();
  const QString phone = normalizedPhone(phone_);
  Pending<void> request = mode_ == Register
                              ? auth_->registerAccount(phone, password_, nickname_.trimmed(), verification_)
                              : auth_->login(phone, password_, verification_);
  auto fail = [this](const QString& text) {
    // A fresh captcha is needed for the next attempt.
    verification_.clear();
    busy_ = false;
    setError(text);
  };
  request
      .then(this,
            [this] {
              busy_ = false;
              emit changed();
            })
      .onFailed(this,
                [fail](const std::exception& error) {
                  // Shown as it stands, prefix included.
                  const auto* userFacing = dynamic_cast<const UserFacingError*>(&error);
                  fail(userFacing != nullptr ? userFacing->text() : QString::fromUtf8(error.what()));
                })
      .onFailed(this, [fail] { fail(QStringLiteral("请求失败")); });
}

}  // namespace quorvane::app
