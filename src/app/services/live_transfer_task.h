#pragma once

#include <QList>
#include <QString>
#include <optional>

namespace quorvane::app {

enum class LiveTransferTaskStatus { Pending, Running, Done, Failed, Canceled };
enum class TransferBannerState { Idle, Running, Done, Error };

/// One queued transfer of a live session. A value.
struct LiveTransferTask {
  qint64 id = 0;
  bool isUpload = false;
  QString name;
  QString remotePath;  ///< Source of a download, target of an upload.
  qint64 size = 0;     ///< As known when queued.
  QString localPath;   ///< Source of an upload; empty for a download.
  LiveTransferTaskStatus status = LiveTransferTaskStatus::Pending;
  double progress = 0;  ///< 0..1.
  double speed = 0;     ///< Bytes per second.
  std::optional<QString> error;
  std::optional<QString> savedPath;  ///< Where a finished download went.

  [[nodiscard]] bool isActive() const {
    return status == LiveTransferTaskStatus::Pending || status == LiveTransferTaskStatus::Running;
  }
};

/// The transfer pill's banner and the counters of the present batch.
struct TransferBanner {
  TransferBannerState state = TransferBannerState::Idle;
  bool isUpload = false;
  QString fileName;
  double progress = 0;
  double speed = 0;
  int doneCount = 0;   ///< Done tasks among those not canceled.
  int totalCount = 0;  ///< Tasks not canceled.
  std::optional<QString> error;

  /// Counts the queue again and shows its first running task, or with `runningFallback` its first
  /// pending one.
  void syncFromQueue(const QList<LiveTransferTask>& queue, bool runningFallback = false);
  /// Pending and running tasks; while the banner runs without any, what is left of the batch (1..999).
  [[nodiscard]] int activeCount(const QList<LiveTransferTask>& queue) const;
};

}  // namespace quorvane::app
