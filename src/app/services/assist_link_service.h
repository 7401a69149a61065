#pragma once

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <memory>
#include <optional>

#include "app/bridge/pending.h"
#include "app/models/stream_config.h"
#include "app/services/http_client.h"
#include "app/services/service_address.h"

namespace quorvane::app {

class AuthService;
class LocalStore;
class RemoteEngine;

/// A one-time link this computer made.
struct AssistLinkRecord {
  QString token;
  QString shareText;  ///< The invitation, as it was put on the clipboard.
  QDateTime expiresAt;

  [[nodiscard]] bool isExpired(const QDateTime& now = QDateTime::currentDateTime()) const {
    return now > expiresAt;
  }
};

/// What the service says of a link someone shared.
struct AssistLinkMeta {
  bool valid = false;
  QString deviceName;
  QString reason;  ///< Why it cannot be used.
};

/// The live session screen that an accepted link opens.
struct AssistViewerRequest {
  QString displayName;
  StreamConfig streamConfig;
  QString deviceId;
  QString password;
  bool autoConnect = false;
};

/// What the screen that checks for links lends the check: its dialog, its toast and the way to the
/// live session screen. The check stops once the screen is gone. Main thread.
class AssistPrompter : public QObject {
  Q_OBJECT

 public:
  using QObject::QObject;

  /// Answers true for "立即连接"; anything else, closing included, is false.
  virtual Pending<bool> confirm(const QString& title, const QString& text) = 0;
  virtual void showError(const QString& text) = 0;
  /// Opens the screen on top of the current one; completes once it is closed.
  virtual Pending<void> openViewer(const AssistViewerRequest& request) = 0;
};

/// One-time assist links: making and revoking them for this computer, and finding, checking and
/// accepting one that someone shared, from a deep link or the clipboard. Main thread; one per
/// process.
class AssistLinkService : public QObject {
  Q_OBJECT

 public:
  static constexpr std::chrono::seconds kCreateLimit{8};
  static constexpr std::chrono::seconds kRevokeLimit{6};
  static constexpr std::chrono::seconds kMetaLimit{5};

  /// The process's instance, made at first use from the settings.
  static AssistLinkService& instance();

  explicit AssistLinkService(ServiceAddress address, QObject* parent = nullptr);
  ~AssistLinkService() override;

  /// Makes a link for this computer and puts its invitation on the clipboard.
  Pending<AssistLinkRecord> createAssistLink(const AuthService& auth, const QString& deviceId,
                                             const QString& deviceName);
  /// Ends a link before its time. A link the service no longer knows counts as ended.
  Pending<void> revokeAssistLink(const AuthService& auth, const QString& token);
  /// None when the link cannot be checked now.
  Pending<std::optional<AssistLinkMeta>> fetchMeta(const QString& token);

  /// Looks for a link in `explicitDeepLink`, else on the clipboard, and offers the user to connect
  /// through it. Only one check runs at a time; another one asked for meanwhile does nothing.
  Pending<void> checkAndPrompt(AuthService& auth, AssistPrompter* context, const RemoteEngine& engine,
                               const std::optional<QString>& explicitDeepLink, LocalStore& store);
  [[nodiscard]] bool isPrompting() const { return prompting_; }

  /// The token of the first link in `text`.
  [[nodiscard]] static std::optional<QString> extractToken(const QString& text);
  /// The web address of the signalling host; `fallback` when there is none.
  [[nodiscard]] static QString httpBaseFromSignaling(const QString& signalingUrl, const QString& fallback);

 private:
  Pending<void> offer(AuthService& auth, QPointer<AssistPrompter> context, RemoteEngine engine, QString token,
                      bool isExplicit, LocalStore& store);

  ServiceAddress address_;
  QSet<QString> seenTokens_;
  bool prompting_ = false;
  std::unique_ptr<HttpClient> http_;  ///< Last, so that it ends first.
};

}  // namespace quorvane::app
