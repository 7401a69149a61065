#pragma once

#include <QtQml/qqmlregistration.h>

#include <QPromise>
#include <QString>
#include <QVariantMap>
#include <memory>
#include <optional>

#include "app/services/assist_link_service.h"
#include "app/services/event_stream.h"
#include "app/services/remote_engine.h"

namespace quorvane::app {

class AuthService;
class LocalStore;

/// A screen's watch for one-time assist invitations, run by the shell and by the sign-in screen: it
/// checks the link that opened the app after the screen's first frame, every link that reaches the
/// running app, and the clipboard each time the app comes back to the foreground. It lends the check
/// the screen's dialog, toast and session screen through its signals. Main thread.
class AssistInviteCheck : public AssistPrompter {
  Q_OBJECT
  QML_ELEMENT

 public:
  /// Uses the installed services and the process's assist links.
  explicit AssistInviteCheck(QObject* parent = nullptr);
  AssistInviteCheck(LocalStore& store, AuthService& auth, AssistLinkService& links,
                    QObject* parent = nullptr);
  ~AssistInviteCheck() override;

  Pending<bool> confirm(const QString& title, const QString& text) override;
  void showError(const QString& text) override;
  Pending<void> openViewer(const AssistViewerRequest& request) override;

  /// After the first frame: the link that opened the app, or none, when the clipboard is read.
  Q_INVOKABLE void checkAtStart();
  /// The invitation in `link`; the clipboard's when `link` is none.
  void check(const std::optional<QString>& link);
  /// The user's answer to `confirmRequested`: true for "立即连接".
  Q_INVOKABLE void answer(bool accepted);
  /// The screen that `viewerRequested` opened has been closed.
  Q_INVOKABLE void viewerClosed();

 signals:
  void confirmRequested(const QString& title, const QString& text);
  void errorShown(const QString& text);
  /// "deviceId", "password", "displayName" and "autoConnect", as the session screen takes them.
  void viewerRequested(const QVariantMap& properties);

 private:
  void onApplicationState(Qt::ApplicationState state);

  LocalStore* store_;
  AuthService* auth_;
  AssistLinkService* links_;
  RemoteEngine engine_;
  Subscription nativeEvents_;
  bool wasAway_ = false;
  std::shared_ptr<QPromise<bool>> answer_;
  std::shared_ptr<QPromise<void>> viewer_;
};

}  // namespace quorvane::app
