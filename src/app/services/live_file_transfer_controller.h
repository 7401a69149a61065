#pragma once

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QTimer>
#include <QVariantMap>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>

#include "app/bridge/pending.h"
#include "app/services/event_stream.h"
#include "app/services/file_request.h"
#include "app/services/file_request_socket.h"
#include "app/services/live_transfer_task.h"
#include "app/services/remote_engine.h"
#include "app/services/remote_file_entry.h"

namespace quorvane::app {

class CornerHudService;
struct RelayHooks;

/// Addresses and limits of a live file-transfer controller; empty means the default.
struct LiveFileTransferOptions {
  QString signalingUrl;  ///< The settings' signalling address when empty.
  QString caFile;
  FileRequestLimits limits;
  std::chrono::milliseconds nativeReplyLimit{4000};
  std::chrono::milliseconds p2pStallLimit{25000};
  CornerHudService* cards = nullptr;  ///< The process's own when none.
};

/// Browsing the remote computer's files and moving files both ways during one live session. Every
/// request goes first to the live session's native path when that may serve it, else through the
/// signalling service to the session's own device, with the session's own token and password only.
/// The viewer screen makes one per session and disposes of it. Main thread.
class LiveFileTransferController : public QObject {
  Q_OBJECT
  Q_PROPERTY(bool isConfigured READ isConfigured CONSTANT)
  Q_PROPERTY(bool loading READ loading NOTIFY changed)
  Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
  Q_PROPERTY(QString currentPath READ currentPath NOTIFY changed)
  Q_PROPERTY(bool canGoUp READ canGoUp NOTIFY changed)
  Q_PROPERTY(int activeCount READ activeCount NOTIFY changed)
  Q_PROPERTY(bool hasActiveTransfer READ hasActiveTransfer NOTIFY changed)
  Q_PROPERTY(bool bannerIsUpload READ bannerIsUpload NOTIFY changed)
  Q_PROPERTY(QString bannerFileName READ bannerFileName NOTIFY changed)
  Q_PROPERTY(double bannerProgress READ bannerProgress NOTIFY changed)
  Q_PROPERTY(double bannerSpeed READ bannerSpeed NOTIFY changed)
  Q_PROPERTY(int doneCount READ doneCount NOTIFY changed)
  Q_PROPERTY(int totalCount READ totalCount NOTIFY changed)
  Q_PROPERTY(QString bannerError READ bannerError NOTIFY changed)

 public:
  using Options = LiveFileTransferOptions;

  static constexpr qint64 kChunkBytes = 131072;
  static constexpr qint64 kLargestRelayUpload = 104857600;

  LiveFileTransferController(QString authToken, QString deviceId, RemoteEngine engine, QString password,
                             Options options = {}, QObject* parent = nullptr);
  ~LiveFileTransferController() override;

  // Browsing.
  [[nodiscard]] bool isConfigured() const { return !target_.deviceId.trimmed().isEmpty(); }
  [[nodiscard]] bool loading() const { return loading_; }
  /// Empty when the last listing did not fail.
  [[nodiscard]] QString errorText() const { return errorText_.value_or(QString()); }
  [[nodiscard]] const QString& currentPath() const { return currentPath_; }
  [[nodiscard]] QList<RemoteFileEntry> entries() const { return entries_; }
  [[nodiscard]] bool canGoUp() const { return !pathHistory_.isEmpty() || !currentPath_.isEmpty(); }
  [[nodiscard]] const QString& signalingUrl() const { return signalingUrl_; }

  /// Failures land in `errorText`.
  Pending<void> loadRoots();
  Pending<void> openDirectory(const QString& path, bool pushHistory = true);
  Pending<void> refresh();
  Pending<void> goUp();
  /// Nothing on success, else the text to show.
  Pending<std::optional<QString>> createFolder(const QString& name);

  /// One file request: the reply with "ok" true, or a failure with the text to show.
  Pending<Json> rpc(const FileRequest& request);

  // The transfer queue.
  int enqueueDownloads(const QList<RemoteFileEntry>& entries);
  /// Maps with "path", "name" and "size", as the file picker gives them.
  int enqueueUploads(const QList<QVariantMap>& files);
  Pending<int> pickAndEnqueueUploads();
  void cancelAll();
  void clearFinished();
  [[nodiscard]] QList<LiveTransferTask> queue() const { return queue_; }
  [[nodiscard]] const TransferBanner& banner() const { return banner_; }
  [[nodiscard]] int activeCount() const { return banner_.activeCount(queue_); }
  [[nodiscard]] bool hasActiveTransfer() const;
  [[nodiscard]] bool bannerIsUpload() const { return banner_.isUpload; }
  [[nodiscard]] QString bannerFileName() const { return banner_.fileName; }
  [[nodiscard]] double bannerProgress() const { return banner_.progress; }
  [[nodiscard]] double bannerSpeed() const { return banner_.speed; }
  [[nodiscard]] int doneCount() const { return banner_.doneCount; }
  [[nodiscard]] int totalCount() const { return banner_.totalCount; }
  [[nodiscard]] QString bannerError() const { return banner_.error.value_or(QString()); }

  [[nodiscard]] static QString formatSpeed(double bytesPerSecond);

  /// Ends everything of the session: what still waits fails with "已结束远控会话".
  void dispose();

 signals:
  void changed();

 private:
  struct NativeWaiter {
    std::shared_ptr<QPromise<Json>> waiter;
    FileRequest request;
    std::unique_ptr<QTimer> timer;
  };
  struct ActiveP2p {
    qint64 taskId = 0;
    std::shared_ptr<QElapsedTimer> stopwatch;
    qint64 size = 0;
    std::shared_ptr<QPromise<bool>> waiter;
    std::unique_ptr<QTimer> stallTimer;
  };
  struct RunRecord {
    std::optional<qint64> lastFinished;
    std::optional<qint64> lastFailed;
    bool uploadFinished = false;
  };

  QString nextRequestId(const char* prefix);
  /// Shows the entries of a listing's reply, after `onListed` took what else it needs from it.
  Pending<void> list(const FileRequest& request, const std::function<void(const Json& reply)>& onListed);
  void sendOverSignaling(const FileRequest& request, const std::shared_ptr<QPromise<Json>>& waiter);
  void ensureNativeEvents();
  void onNativeEvent(const QVariantMap& event);
  void onNativeReply(const QVariantMap& event);
  void onP2pProgress(const QVariantMap& event);
  void onP2pDone(const QVariantMap& event);
  void failAllPending(const QString& message);
  void notify();

  LiveTransferTask* task(qint64 id);
  void pumpQueue();
  void runNextTask();
  void finishTask(qint64 taskId, const std::optional<QString>& error);
  void endRun();
  Pending<void> runDownload(qint64 taskId, const std::shared_ptr<QElapsedTimer>& stopwatch);
  Pending<void> runUpload(qint64 taskId, const std::shared_ptr<QElapsedTimer>& stopwatch);
  [[nodiscard]] RelayHooks relayHooks(qint64 taskId, const std::shared_ptr<QElapsedTimer>& stopwatch);
  Pending<QString> persistDownload(const QString& partPath, const QString& name);
  /// False when the engine did not take the transfer.
  Pending<bool> tryP2pTransfer(const QString& localPath, const QString& op, qint64 size,
                               const std::shared_ptr<QElapsedTimer>& stopwatch, qint64 taskId);
  void showProgress(qint64 taskId, double progress, double speed, bool onBanner);
  [[nodiscard]] bool stopped() const { return cancelRequested_ || disposed_; }
  [[nodiscard]] bool stopped(qint64 taskId);
  void scheduleAutoHide(std::chrono::milliseconds after);

  FileRequestTarget target_;
  RemoteEngine engine_;
  Options options_;
  QString signalingUrl_;
  FileRequestSocket socket_;
  CornerHudService* cards_;
  bool nativeRpcEnabled_ = true;
  Subscription nativeEvents_;
  std::map<QString, NativeWaiter> pendingNative_;
  qint64 requestSeq_ = 0;
  bool disposed_ = false;

  bool loading_ = false;
  std::optional<QString> errorText_;
  QString currentPath_;
  QStringList pathHistory_;
  QList<RemoteFileEntry> entries_;

  QList<LiveTransferTask> queue_;
  qint64 nextTaskId_ = 1;
  std::map<qint64, ActiveP2p> activeP2p_;
  qint64 nextP2pTransferId_ = 0;
  bool pumping_ = false;
  bool cancelRequested_ = false;
  RunRecord run_;
  TransferBanner banner_;
  QTimer autoHideTimer_;
};

}  // namespace quorvane::app
