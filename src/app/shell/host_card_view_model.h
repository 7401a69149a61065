#pragma once

#include <QtQml/qqmlregistration.h>

#include <QObject>
#include <QString>
#include <QStringList>
#include <chrono>

namespace quorvane::app {

class AssistLinkKeeper;
class AuthService;
class HostManager;
class LocalStore;

/// This computer's card on the Remote tab: its device code and temporary password to copy, hide or
/// renew, the one-time assist link with its countdown, the QR pairing link and the agent's
/// address and capture badges. Main thread.
class HostCardViewModel : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QString deviceCode READ deviceCode NOTIFY changed)
  Q_PROPERTY(QStringList codeGroups READ codeGroups NOTIFY changed)
  Q_PROPERTY(QString displayCode READ displayCode NOTIFY changed)
  Q_PROPERTY(QString passwordText READ passwordText NOTIFY changed)
  Q_PROPERTY(bool passwordHidden READ passwordHidden NOTIFY changed)
  Q_PROPERTY(bool codeCopied READ codeCopied NOTIFY changed)
  Q_PROPERTY(bool passwordCopied READ passwordCopied NOTIFY changed)
  Q_PROPERTY(bool assistActive READ assistActive NOTIFY changed)
  Q_PROPERTY(bool generating READ generating NOTIFY changed)
  Q_PROPERTY(QString assistLine READ assistLine NOTIFY changed)
  Q_PROPERTY(QString lanBadge READ lanBadge NOTIFY changed)
  Q_PROPERTY(QString pipelineLabel READ pipelineLabel NOTIFY changed)
  Q_PROPERTY(bool vddPresent READ vddPresent NOTIFY changed)

 public:
  static constexpr std::chrono::milliseconds kCopiedFor{1100};
  static inline const QString kHiddenPassword = QStringLiteral("••••••");

  /// Uses the installed services and the process's assist link.
  explicit HostCardViewModel(QObject* parent = nullptr);
  HostCardViewModel(LocalStore& store, AuthService& auth, HostManager* hostManager, AssistLinkKeeper& keeper,
                    QObject* parent = nullptr);

  [[nodiscard]] QString deviceCode() const;
  [[nodiscard]] QStringList codeGroups() const;
  [[nodiscard]] QString displayCode() const;
  [[nodiscard]] QString passwordText() const;
  [[nodiscard]] bool passwordHidden() const { return passwordHidden_; }
  [[nodiscard]] bool codeCopied() const { return codeCopies_ > 0; }
  [[nodiscard]] bool passwordCopied() const { return passwordCopies_ > 0; }
  [[nodiscard]] bool assistActive() const;
  [[nodiscard]] bool generating() const;
  /// "协助链接有效 · 剩余 mm:ss" while a link is held.
  [[nodiscard]] QString assistLine() const;
  [[nodiscard]] QString lanBadge() const;
  [[nodiscard]] QString pipelineLabel() const;
  [[nodiscard]] bool vddPresent() const;
  /// What the QR code carries now.
  Q_INVOKABLE [[nodiscard]] QString pairingLink() const;

  Q_INVOKABLE void copyCode();
  Q_INVOKABLE void copyPassword();
  Q_INVOKABLE void copyPairingLink(const QString& link);
  Q_INVOKABLE void togglePassword();
  /// New digits; a running agent is restarted so that it takes them up.
  Q_INVOKABLE void renewPassword();
  Q_INVOKABLE void generateAssist();
  Q_INVOKABLE void copyAssistShare();
  Q_INVOKABLE void revokeAssist();

 signals:
  void changed();
  void toast(const QString& text, bool isError);

 private:
  [[nodiscard]] QString localIp() const;
  void copied(int& counter);

  LocalStore* store_;
  AuthService* auth_;
  HostManager* host_;
  AssistLinkKeeper* keeper_;
  bool passwordHidden_ = false;
  int codeCopies_ = 0;
  int passwordCopies_ = 0;
};

}  // namespace quorvane::app
