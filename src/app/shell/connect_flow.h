#pragma once

#include <QtQml/qqmlregistration.h>

#include <QObject>
#include <QString>
#include <QVariantMap>
#include <memory>
#include <optional>

#include "app/bridge/pending.h"
#include "app/models/stream_config.h"

namespace quorvane::app {

class LocalStore;

/// Where a connection from the desktop window goes.
struct ConnectTarget {
  static constexpr int kDefaultPort = 23800;

  QString deviceId;  ///< The nine-digit code, possibly with blanks; empty for a LAN entry.
  QString displayName;
  QString hostIp;
  int hostPort = kDefaultPort;
  bool isP2p = true;
  QString password;

  friend bool operator==(const ConnectTarget&, const ConnectTarget&) = default;
};

/// What the live session screen is opened with.
struct ViewerRequest {
  QString deviceId;  ///< Without whitespace.
  QString password;
  QString displayName;
  StreamConfig streamConfig;  ///< The store's, as it was when the connection was asked for.
  bool autoConnect = true;

  [[nodiscard]] QVariantMap toProperties() const;
};

/// The one road from the desktop screens to a live session: remembers the target among the saved
/// devices, then asks for the session screen and waits until it has closed again. A plain address
/// without a device code is refused with a notice. The shell's page stack answers
/// `viewerRequested` by pushing the session screen and calls `viewerClosed` when it is popped.
/// Main thread.
class ConnectFlow : public QObject {
  Q_OBJECT
  QML_ELEMENT

 public:
  static inline const QString kPlainAddressRefused =
      QStringLiteral("已移除无鉴权明文 IP 直连，请使用 9 位设备代码进行加密连接（同局域网自动直连）");

  /// Uses the installed store.
  explicit ConnectFlow(QObject* parent = nullptr);
  explicit ConnectFlow(LocalStore& store, QObject* parent = nullptr);
  ~ConnectFlow() override;

  /// Completes once the session screen that this call opened is closed, or at once when the target
  /// is refused or nothing listens for `viewerRequested`. Never fails.
  Pending<void> connectAndOpenViewer(const ConnectTarget& target);
  /// The same for QML: "deviceId", "displayName", "hostIp", "hostPort", "isP2p", "password".
  Q_INVOKABLE void connectTo(const QVariantMap& target);
  /// The session screen that the last request opened has been closed.
  Q_INVOKABLE void viewerClosed();

  [[nodiscard]] static ConnectTarget targetFrom(const QVariantMap& map);
  /// The code with every whitespace character removed.
  [[nodiscard]] static QString normalizedCode(const QString& code);

 signals:
  /// Push the live session screen with these properties ("deviceId", "password", "displayName",
  /// "autoConnect", "streamConfig").
  void viewerRequested(const QVariantMap& properties);
  /// Show this notice (not an error).
  void notice(const QString& text);

 private:
  LocalStore* store_;
  std::optional<QPromise<void>> open_;
};

}  // namespace quorvane::app
