#pragma once

#include <QtQml/qqmlregistration.h>

#include <QObject>
#include <QString>

namespace quorvane::app {

class AuthService;
class LocalStore;

/// The sign-in and registration card: the typed texts, the local checks in their fixed order, the
/// captcha verification that every request carries, and one request at a time. A success changes
/// only the account session; the root view then shows the shell. Main thread.
class LoginViewModel : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(int mode READ mode WRITE setMode NOTIFY changed)
  Q_PROPERTY(QString phone READ phone WRITE setPhone NOTIFY changed)
  Q_PROPERTY(QString password READ password WRITE setPassword NOTIFY changed)
  Q_PROPERTY(QString confirmation READ confirmation WRITE setConfirmation NOTIFY changed)
  Q_PROPERTY(QString nickname READ nickname WRITE setNickname NOTIFY changed)
  Q_PROPERTY(bool obscure READ obscure NOTIFY changed)
  Q_PROPERTY(bool verified READ verified NOTIFY changed)
  Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
  Q_PROPERTY(int errorCount READ errorCount NOTIFY changed)
  Q_PROPERTY(bool busy READ busy NOTIFY changed)
  Q_PROPERTY(int requestCount READ requestCount NOTIFY changed)

 public:
  enum Mode { SignIn = 0, Register = 1 };
  Q_ENUM(Mode)
  static constexpr int kMinPhoneLength = 7;
  static constexpr int kMinPasswordLength = 6;
  static constexpr int kMaxNicknameLength = 24;

  /// Uses the installed services unless they are given.
  explicit LoginViewModel(QObject* parent = nullptr);
  LoginViewModel(LocalStore& store, AuthService& auth, QObject* parent = nullptr);

  /// The phone without whitespace and "-".
  [[nodiscard]] static QString normalizedPhone(const QString& typed);

  [[nodiscard]] int mode() const { return mode_; }
  [[nodiscard]] const QString& phone() const { return phone_; }
  [[nodiscard]] const QString& password() const { return password_; }
  [[nodiscard]] const QString& confirmation() const { return confirmation_; }
  [[nodiscard]] const QString& nickname() const { return nickname_; }
  [[nodiscard]] bool obscure() const { return obscure_; }
  [[nodiscard]] bool verified() const { return !verification_.isEmpty(); }
  [[nodiscard]] const QString& errorText() const { return errorText_; }
  [[nodiscard]] int errorCount() const { return errorCount_; }
  [[nodiscard]] bool busy() const { return busy_; }
  /// Requests sent to the account service by this screen.
  [[nodiscard]] int requestCount() const { return requestCount_; }

  /// Clears the error and the verification; typed texts stay.
  void setMode(int mode);
  void setPhone(const QString& text);
  void setPassword(const QString& text);
  void setConfirmation(const QString& text);
  void setNickname(const QString& text);

  Q_INVOKABLE void toggleObscure();
  Q_INVOKABLE void toggleTheme();
  /// The captcha row: asks for the dialog through `captchaRequested`.
  Q_INVOKABLE void startCaptcha();
  /// The dialog's result; empty when it was closed without success.
  Q_INVOKABLE void finishCaptcha(const QString& verification);
  Q_INVOKABLE void submit();

 signals:
  void changed();
  /// The screen should open the captcha dialog and hand its result to `finishCaptcha`.
  void captchaRequested();

 private:
  void setError(const QString& text);
  /// Shows the refusal when the service's address would carry the password in the clear.
  bool refusesServiceAddress();
  void send();

  LocalStore* store_;
  AuthService* auth_;
  int mode_ = SignIn;
  QString phone_;
  QString password_;
  QString confirmation_;
  QString nickname_;
  bool obscure_ = true;
  QString verification_;
  QString errorText_;
  int errorCount_ = 0;
  bool busy_ = false;
  bool captchaOpen_ = false;
  bool submitAfterCaptcha_ = false;
  int requestCount_ = 0;
};

}  // namespace quorvane::app
