#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <functional>

#include "app/bridge/pending.h"
#include "app/models/hud_card.h"
#include "app/services/remote_engine.h"

namespace quorvane::app {

/// The library side of the native corner notification panel: builds the cards, sends them through
/// the engine and turns the panel's button and dismissal events back into the callbacks of each
/// card. Nothing reaches the caller as a failure. Main thread.
class CornerHudService : public QObject {
  Q_OBJECT

 public:
  using ActionCallback = std::function<void(const QString& cardId, const QString& actionId)>;
  /// Milliseconds of the local wall clock; the system's unless a test gives another.
  using Clock = std::function<qint64()>;

  static constexpr qint64 kProgressIntervalMs = 100;
  static constexpr int kTransferDoneDismissMs = 8000;
  static inline const QString kConnectionCardId = QStringLiteral("session_connection");

  /// The single service of the process, made at first use with its own `RemoteEngine`.
  static CornerHudService& instance();

  explicit CornerHudService(RemoteEngine engine, Clock clock = {}, QObject* parent = nullptr);

  /// Sends the card. With `throttleProgress`, an update less than 100 ms after the card's last one
  /// is dropped whole. A given callback replaces the card's earlier one.
  Pending<void> showOrUpdate(const HudCard& card, ActionCallback onAction = {},
                             bool throttleProgress = false);
  /// Forgets the card's callback and progress time and removes the card.
  Pending<void> dismiss(const QString& cardId);
  /// False at once for an empty path.
  Pending<bool> openFile(const QString& path);
  Pending<bool> revealInFolder(const QString& path);
  /// Subscribes once to the engine's native events.
  void ensureListening();

  Pending<void> showConnecting(const QString& deviceName, std::function<void()> onCancel);
  Pending<void> showConnected(const QString& deviceName, const QString& detail,
                              std::function<void()> onDisconnect, std::function<void()> onMute,
                              std::function<void()> onPrivacy);
  Pending<void> showNetworkNotice(const QString& title);
  Pending<void> showClipboardSynced(const QString& deviceName);
  /// Card "transfer_" and the id; progress clamped to 0..1; a cancel button only with `onCancel`.
  Pending<void> showTransferProgress(const QString& subtitle, const QString& title, const QString& transferId,
                                     double progress, std::function<void()> onCancel = {});
  /// Card "transfer_" and the id; open buttons only with a non-empty `localFilePath`.
  Pending<void> showTransferDone(const QString& subtitle, const QString& title, const QString& transferId,
                                 const QString& localFilePath = {},
                                 int autoDismissMs = kTransferDoneDismissMs);

 private:
  void onNativeEvent(const QVariantMap& event);

  RemoteEngine engine_;
  Clock clock_;
  QHash<QString, ActionCallback> callbacks_;
  QHash<QString, qint64> progressTimes_;
  Subscription events_;
  bool listening_ = false;
};

}  // namespace quorvane::app
