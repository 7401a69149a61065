#pragma once

#include <QElapsedTimer>
#include <QFile>
#include <QObject>
#include <functional>
#include <memory>
#include <optional>

#include "app/bridge/pending.h"
#include "app/services/file_request.h"

namespace quorvane::app {

/// What a relay transfer needs of its controller.
struct RelayHooks {
  std::function<Pending<Json>(const FileRequest&)> rpc;
  std::function<bool()> stopped;  ///< Tested before every chunk.
  /// Progress 0..1 and bytes per second; `onBanner` once per 100 ms of the stopwatch, and at the end.
  std::function<void(double progress, double speed, bool onBanner)> progress;
  QObject* context = nullptr;  ///< Nothing runs once it is gone.
  std::shared_ptr<QElapsedTimer> stopwatch;
};

/// Moves one file in chunks of file requests. Completes when the file is through, when stopped (a
/// stopped download's part file is removed), or fails with the text to show; bytes missing at the end
/// are a failure, never a finished file. Main thread.
class RelayTransfer : public std::enable_shared_from_this<RelayTransfer> {
 public:
  static constexpr qint64 kChunkBytes = 131072;

  /// Fetches `remotePath` into `partPath`, emptied first. `expectedSize` until the remote side tells.
  static Pending<void> download(RelayHooks hooks, const QString& remotePath, const QString& partPath,
                                qint64 expectedSize);
  /// Sends `localPath` to `remotePath`, letting the remote side rename it on a clash.
  static Pending<void> upload(RelayHooks hooks, const QString& localPath, const QString& remotePath);

  explicit RelayTransfer(RelayHooks hooks);

 private:
  void nextDownloadChunk();
  void onDownloadChunk(const Json& reply);
  void endDownload();
  void nextUploadChunk();
  void onUploadChunk(const Json& reply, qint64 bytes);
  void endUpload();
  void report(qint64 moved, bool last);
  void succeed();
  void fail(const QString& message);

  RelayHooks hooks_;
  QPromise<void> done_;
  QFile file_;
  QString remotePath_;
  qint64 moved_ = 0;
  qint64 expected_ = 0;
  qint64 lastBannerMs_ = 0;
  bool firstChunk_ = true;
};

}  // namespace quorvane::app
