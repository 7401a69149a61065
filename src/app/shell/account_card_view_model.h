#pragma once

#include <QtQml/qqmlregistration.h>

#include <QObject>
#include <QString>

namespace quorvane::app {

class AssistLinkKeeper;
class AuthService;
class HostManager;

/// The account card: who is signed in, and the account's own actions. The two edit dialogs share
/// one busy flag and error line, reset whenever a dialog opens. Main thread.
class AccountCardViewModel : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QString displayName READ displayName NOTIFY changed)
  Q_PROPERTY(QString secondLine READ secondLine NOTIFY changed)
  Q_PROPERTY(QString nickname READ nickname NOTIFY changed)
  Q_PROPERTY(bool dialogBusy READ dialogBusy NOTIFY dialogChanged)
  Q_PROPERTY(QString dialogError READ dialogError NOTIFY dialogChanged)

 public:
  static constexpr int kMinPasswordLength = 6;
  static constexpr int kMaxNicknameLength = 24;

  explicit AccountCardViewModel(QObject* parent = nullptr);
  /// Signing out ends the assist link that `keeper` holds for this account; the process's keeper
  /// when none is given.
  AccountCardViewModel(AuthService& auth, HostManager* hostManager, AssistLinkKeeper* keeper = nullptr,
                       QObject* parent = nullptr);

  [[nodiscard]] QString displayName() const;
  /// The masked phone when a nickname is the name; empty otherwise.
  [[nodiscard]] QString secondLine() const;
  [[nodiscard]] QString nickname() const;
  [[nodiscard]] bool dialogBusy() const { return busy_; }
  [[nodiscard]] const QString& dialogError() const { return error_; }

  /// A dialog opens; an earlier one has closed, and its answer, when it comes, leaves this one be.
  Q_INVOKABLE void openDialog();
  Q_INVOKABLE void refresh();
  Q_INVOKABLE void changePassword(const QString& oldPassword, const QString& newPassword);
  Q_INVOKABLE void updateNickname(const QString& typed);
  /// Stops the host agent, then ends the session.
  Q_INVOKABLE void logout();

 signals:
  void changed();
  void dialogChanged();
  /// The open edit dialog succeeded and closes.
  void dialogDone();
  void toast(const QString& text, bool isError);

 private:
  void setDialog(bool busy, const QString& error);

  AuthService* auth_;
  HostManager* host_;
  AssistLinkKeeper* keeper_;
  bool busy_ = false;
  QString error_;
  /// Counts the dialogs opened, so that an answer finds whether its own dialog is still the one.
  quint64 dialog_ = 0;
};

}  // namespace quorvane::app
