#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>
#include <chrono>
#include <functional>
#include <optional>
#include <utility>

#include "app/bridge/pending.h"
#include "app/services/remote_engine.h"

namespace quorvane::app {

class AuthService;
class HostManager;
class LocalStore;

/// After a remote session, sends the account service what is new in the logs since the last
/// upload: the host agent's lines and the native client log. Main thread; one per process.
class AutoLogUploader : public QObject {
  Q_OBJECT

 public:
  /// The newest host log number, and the lines numbered above `afterSeq`, oldest first.
  using HostLogReader = std::function<std::pair<qint64, QStringList>(qint64 afterSeq)>;
  using Clock = std::function<QDateTime()>;

  static constexpr std::chrono::seconds kMinInterval{15};
  static constexpr std::chrono::seconds kClientLogPatience{2};

  AutoLogUploader(LocalStore& store, AuthService& auth, RemoteEngine engine, HostLogReader hostLogs,
                  std::chrono::milliseconds minInterval = kMinInterval, Clock clock = {},
                  QObject* parent = nullptr);

  /// The host agent manager's log, which must outlive the reader.
  [[nodiscard]] static HostLogReader logsOf(const HostManager& host);

  /// True when something was uploaded. Never fails.
  Pending<bool> uploadIncrementalAfterSession(const QString& reason);

  [[nodiscard]] bool isBusy() const { return busy_; }

 private:
  [[nodiscard]] bool mayUploadNow() const;
  Pending<QString> readClientLog();

  LocalStore& store_;
  AuthService& auth_;
  RemoteEngine engine_;
  HostLogReader hostLogs_;
  std::chrono::milliseconds minInterval_;
  Clock clock_;
  qint64 lastHostSeq_ = 0;
  qsizetype clientLogOffset_ = 0;
  QString clientTailFingerprint_;
  bool busy_ = false;
  std::optional<QDateTime> lastUploadAt_;
};

}  // namespace quorvane::app
