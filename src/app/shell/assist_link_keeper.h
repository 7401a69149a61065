#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QTimer>
#include <functional>
#include <optional>

#include "app/bridge/pending.h"
#include "app/services/assist_link_service.h"

namespace quorvane::app {

class AuthService;

/// The one-time assist link that this computer made and that may still be used, kept for as long
/// as it lives at the service: until it expires or a revocation really reaches the service. It
/// outlives the tab that shows it, so that coming back to the tab still offers to revoke it, but not
/// the account session that made it: signing out revokes and forgets it, and another session never
/// sees it. Ticks once a second while a link is held. Main thread; one per process.
class AssistLinkKeeper : public QObject {
  Q_OBJECT

 public:
  using Clock = std::function<QDateTime()>;
  static constexpr std::chrono::seconds kTick{1};

  /// The process's keeper, over the process's link service.
  static AssistLinkKeeper& instance();

  explicit AssistLinkKeeper(AssistLinkService& service, Clock clock = {}, QObject* parent = nullptr);

  [[nodiscard]] const std::optional<AssistLinkRecord>& link() const { return link_; }
  [[nodiscard]] bool generating() const { return generating_; }
  [[nodiscard]] QDateTime now() const { return clock_(); }
  /// "mm:ss" left, "已过期" past the expiry, empty without a link.
  [[nodiscard]] QString remainText() const;
  /// The same for a given expiry and time: whole minutes (not limited to 59) and seconds.
  [[nodiscard]] static QString remainText(const QDateTime& expiresAt, const QDateTime& now);

  /// Makes a link; fails with the service's message. A second call while one runs fails at once.
  Pending<void> generate(const AuthService& auth, const QString& deviceCode, const QString& deviceName);
  /// Ends the link at the service and only then forgets it; on failure the link is kept and the
  /// failure is passed on.
  Pending<void> revoke(const AuthService& auth);
  /// Signing out of `auth`: its link is forgotten at once and revoked at the service while the
  /// session still can; completes when the service answered or could not be reached, never failing.
  Pending<void> signOut(const AuthService& auth);
  /// Forgets a link that another account session made; for whoever sees `auth` change.
  void forgetUnlessMadeBy(const AuthService& auth);
  /// Drops an expired link and tells listeners that the remaining time moved on.
  void tick();

 signals:
  void changed();

 private:
  void hold(const AssistLinkRecord& record, const QString& owner);
  void forget();

  AssistLinkService* service_;
  Clock clock_;
  std::optional<AssistLinkRecord> link_;
  QString owner_;  ///< The session token of the account that made the link.
  bool generating_ = false;
  bool revoking_ = false;
  QTimer ticker_;
};

}  // namespace quorvane::app
