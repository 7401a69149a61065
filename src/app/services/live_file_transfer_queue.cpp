// The transfer queue of LiveFileTransferController: one runner takes the tasks in order, each first
// offered to the live session's native transfer, else moved in chunks of file requests.
#include <QDir>
#include <QFileInfo>

#include "app/services/corner_hud_service.h"
#include "app/services/live_file_transfer_controller.h"
#include "app/services/relay_transfer.h"
#include "app/services/transfer_files.h"

namespace quorvane::app {
namespace {

using Status = LiveTransferTaskStatus;

const QString kCanceled = QStringLiteral("已取消传输");
const QString kTransferFailed = QStringLiteral("传输失败");
const QString kP2pFailed = QStringLiteral("P2P 文件传输失败");
const QString kP2pStalled = QStringLiteral("P2P 文件传输超时");
constexpr qint64 kManyLanesFrom = 8388608;
constexpr int kManyLanes = 4;
constexpr auto kDoneBannerTime = std::chrono::seconds(3);
constexpr auto kErrorBannerTime = std::chrono::seconds(5);
constexpr double kShortestSpeedSample = 0.05;

void failWith(QPromise<bool>& waiter, const QString& message) {
  waiter.setException(std::make_exception_ptr(UserFacingError(message)));
  waiter.finish();
}

}  // namespace

LiveTransferTask* LiveFileTransferController::task(qint64 id) {
  const auto found = std::ranges::find_if(queue_, [id](const auto& task) { return task.id == id; });
  return found == queue_.end() ? nullptr : &*found;
}

bool LiveFileTransferController::hasActiveTransfer() const {
  return std::ranges::any_of(queue_, [](const auto& task) { return task.isActive(); }) ||
         banner_.state == TransferBannerState::Running;
}

int LiveFileTransferController::enqueueDownloads(const QList<RemoteFileEntry>& entries) {
  int queued = 0;
  for (const RemoteFileEntry& entry : entries) {
    if (entry.isDir) continue;
    if (queued++ == 0) autoHideTimer_.stop();
    queue_.append({.id = nextTaskId_++,
                   .name = downloadName(entry.name),
                   .remotePath = entry.path,
                   .size = entry.size});
  }
  if (queued == 0) return 0;
  banner_.syncFromQueue(queue_, true);
  notify();
  pumpQueue();
  return queued;
}

int LiveFileTransferController::enqueueUploads(const QList<QVariantMap>& files) {
  if (currentPath_.isEmpty() || files.isEmpty()) return 0;
  autoHideTimer_.stop();
  int queued = 0;
  for (const QVariantMap& file : files) {
    const QString localPath = file.value(QStringLiteral("path")).toString();
    if (localPath.isEmpty()) continue;
    // Only a plain name may join the remote folder, so that no name can climb out of it.
    const auto given = file.contains(QStringLiteral("name"))
                           ? lastPathName(file.value(QStringLiteral("name")).toString())
                           : std::nullopt;
    const auto name = given ? given : lastPathName(localPath);
    if (!name) continue;
    const QFileInfo info(localPath);
    const qint64 size = file.contains(QStringLiteral("size"))
                            ? file.value(QStringLiteral("size")).toLongLong()
                            : (info.exists() ? info.size() : 0);
    queue_.append({.id = nextTaskId_++,
                   .isUpload = true,
                   .name = *name,
                   .remotePath = joinRemotePath(currentPath_, *name),
                   .size = size,
                   .localPath = localPath});
    ++queued;
  }
  if (queued > 0) {
    banner_.syncFromQueue(queue_, true);
    notify();
    pumpQueue();
  }
  return queued;
}

bool LiveFileTransferController::stopped(qint64 taskId) {
  const LiveTransferTask* running = task(taskId);
  return stopped() || running == nullptr || running->status == Status::Canceled;
}

Pending<int> LiveFileTransferController::pickAndEnqueueUploads() {
  if (currentPath_.isEmpty()) return readyPending(0);
  return engine_.pickLocalFiles().then(this, [this](const QList<QVariantMap>& files) {
    return files.isEmpty() || disposed_ ? 0 : enqueueUploads(files);
  });
}

void LiveFileTransferController::cancelAll() {
  cancelRequested_ = true;
  auto transfers = std::exchange(activeP2p_, {});
  for (auto& [transferId, transfer] : transfers) {
    transfer.stallTimer.reset();
    engine_.cancelP2pFileTransfer(transferId);
    failWith(*transfer.waiter, kCanceled);
  }
  for (LiveTransferTask& task : queue_) {
    if (task.isActive()) task.status = Status::Canceled;
  }
  autoHideTimer_.stop();
  banner_.state = TransferBannerState::Idle;
  banner_.speed = 0;
  notify();
}

void LiveFileTransferController::clearFinished() {
  queue_.removeIf([](const auto& task) { return !task.isActive(); });
  if (queue_.isEmpty()) {
    autoHideTimer_.stop();
    banner_ = TransferBanner{};
  }
  notify();
}

void LiveFileTransferController::pumpQueue() {
  if (pumping_) return;
  pumping_ = true;
  cancelRequested_ = false;
  run_ = {};
  runNextTask();
}

void LiveFileTransferController::runNextTask() {
  const auto pending =
      std::ranges::find_if(queue_, [](const auto& task) { return task.status == Status::Pending; });
  if (disposed_ || cancelRequested_ || pending == queue_.end()) {
    endRun();
    return;
  }
  pending->status = Status::Running;
  pending->progress = 0;
  pending->speed = 0;
  pending->error.reset();
  banner_.syncFromQueue(queue_);
  notify();
  const qint64 id = pending->id;
  auto stopwatch = std::make_shared<QElapsedTimer>();
  stopwatch->start();
  (pending->isUpload ? runUpload(id, stopwatch) : runDownload(id, stopwatch))
      .then(this, [this, id] { finishTask(id, std::nullopt); })
      .onFailed(this, [this, id](const std::exception& failure) {
        finishTask(id, failureText(failure, kTransferFailed));
      });
}

void LiveFileTransferController::finishTask(qint64 taskId, const std::optional<QString>& error) {
  if (disposed_) {
    pumping_ = false;
    return;
  }
  if (LiveTransferTask* finished = task(taskId)) {
    if (cancelRequested_ || finished->status == Status::Canceled) {
      finished->status = Status::Canceled;
    } else if (!error) {
      finished->status = Status::Done;
      finished->progress = 1;
      run_.lastFinished = taskId;
      run_.uploadFinished = run_.uploadFinished || finished->isUpload;
    } else {
      finished->status = Status::Failed;
      run_.lastFailed = taskId;
    }
    if (error) finished->error = error;
  }
  banner_.syncFromQueue(queue_);
  notify();
  runNextTask();
}

void LiveFileTransferController::endRun() {
  pumping_ = false;
  if (disposed_) return;
  const bool anyActive = std::ranges::any_of(queue_, [](const auto& task) { return task.isActive(); });
  if (!anyActive && !cancelRequested_) {
    const LiveTransferTask* failed = run_.lastFailed ? task(*run_.lastFailed) : nullptr;
    const LiveTransferTask* finished = run_.lastFinished ? task(*run_.lastFinished) : nullptr;
    if (finished != nullptr) {
      banner_.fileName = finished->name;
      cards_->showTransferDone(
          finished->isUpload ? finished->remotePath : finished->savedPath.value_or(QString()),
          (finished->isUpload ? QStringLiteral("上传完成：") : QStringLiteral("下载完成：")) + finished->name,
          QStringLiteral("live_%1").arg(finished->id), finished->savedPath.value_or(QString()));
    }
    // A batch in which anything failed never ends on the success banner.
    if (run_.lastFailed) {
      banner_.state = TransferBannerState::Error;
      banner_.error = failed != nullptr && failed->error ? *failed->error : kTransferFailed;
      banner_.speed = 0;
      scheduleAutoHide(kErrorBannerTime);
    } else if (finished != nullptr) {
      banner_.state = TransferBannerState::Done;
      banner_.progress = 1;
      banner_.speed = 0;
      scheduleAutoHide(kDoneBannerTime);
    } else {
      banner_.state = TransferBannerState::Idle;
    }
  }
  if (run_.uploadFinished && !currentPath_.isEmpty()) openDirectory(currentPath_, false);
  notify();
  // Tasks queued after a cancel, while the canceled one was still finishing its chunk.
  if (std::ranges::any_of(queue_, [](const auto& task) { return task.status == Status::Pending; }))
    pumpQueue();
}

void LiveFileTransferController::scheduleAutoHide(std::chrono::milliseconds after) {
  autoHideTimer_.start(after);
}

void LiveFileTransferController::showProgress(qint64 taskId, double progress, double speed, bool onBanner) {
  LiveTransferTask* running = task(taskId);
  if (running == nullptr) return;
  running->progress = progress;
  running->speed = speed;
  if (!onBanner) return;
  banner_.progress = progress;
  banner_.speed = speed;
  notify();
}

Pending<void> LiveFileTransferController::runDownload(qint64 taskId,
                                                      const std::shared_ptr<QElapsedTimer>& stopwatch) {
  const LiveTransferTask download = *task(taskId);
  return engine_.getAppFilesDir()
      .then(this,
            [this, download, stopwatch](QString base) {
              if (base.isEmpty()) base = QDir::tempPath();
              const QString folder = base + QStringLiteral("/qv_downloads");
              QDir().mkpath(folder);
              const QString partPath = folder + u'/' + partFileName(download.id, download.name);
              auto done = std::make_shared<QPromise<void>>();
              done->start();
              const auto fail = [done](const std::exception& failure) {
                done->setException(
                    std::make_exception_ptr(UserFacingError(failureText(failure, kTransferFailed))));
                done->finish();
              };
              const auto persist = [this, done, partPath, download, fail] {
                if (stopped(download.id)) {
                  QFile::remove(partPath);
                  done->finish();
                  return;
                }
                persistDownload(partPath, download.name)
                    .then(this,
                          [this, done, id = download.id](const QString& saved) {
                            if (LiveTransferTask* finished = task(id)) finished->savedPath = saved;
                            done->finish();
                          })
                    .onFailed(this, fail);
              };
              tryP2pTransfer(partPath, QStringLiteral("pull"), download.size, stopwatch, download.id)
                  .then(this,
                        [this, download, partPath, stopwatch, persist, fail](bool taken) {
                          if (taken) {
                            persist();
                            return;
                          }
                          const RelayHooks hooks = relayHooks(download.id, stopwatch);
                          RelayTransfer::download(hooks, download.remotePath, partPath, download.size)
                              .then(this, persist)
                              .onFailed(this, fail);
                        })
                  .onFailed(this, fail);
              return done->future();
            })
      .unwrap();
}

RelayHooks LiveFileTransferController::relayHooks(qint64 taskId,
                                                  const std::shared_ptr<QElapsedTimer>& stopwatch) {
  return {.rpc = [this](const FileRequest& request) { return rpc(request); },
          .stopped = [this, taskId] { return stopped(taskId); },
          .progress = [this, taskId](double progress, double speed,
                                     bool onBanner) { showProgress(taskId, progress, speed, onBanner); },
          .context = this,
          .stopwatch = stopwatch};
}

Pending<QString> LiveFileTransferController::persistDownload(const QString& partPath, const QString& name) {
  return engine_.saveToDownloads(partPath, name).then(this, [partPath, name](const QString& saved) {
    if (!saved.isEmpty() && saved != partPath) {
      QFile::remove(partPath);
      return saved;
    }
    return moveIntoHomeDownloads(partPath, name, qEnvironmentVariable("HOME"));
  });
}

Pending<void> LiveFileTransferController::runUpload(qint64 taskId,
                                                    const std::shared_ptr<QElapsedTimer>& stopwatch) {
  const LiveTransferTask upload = *task(taskId);
  const QFileInfo local(upload.localPath);
  if (!local.exists()) return failedPending<void>(UserFacingError(QStringLiteral("本地文件不存在")));
  const qint64 size = local.size();
  // The engine's own upload streams tell nothing of a file's arrival, which this queue must show,
  // so an upload always goes over file requests; only a drop hands its files to them.
  if (size > kLargestRelayUpload) {
    return failedPending<void>(UserFacingError(QStringLiteral("单次中继上传暂限制 100 MB 以内")));
  }
  return RelayTransfer::upload(relayHooks(upload.id, stopwatch), upload.localPath, upload.remotePath);
}

Pending<bool> LiveFileTransferController::tryP2pTransfer(const QString& localPath, const QString& op,
                                                         qint64 size,
                                                         const std::shared_ptr<QElapsedTimer>& stopwatch,
                                                         qint64 taskId) {
  ensureNativeEvents();
  const qint64 transferId = ++nextP2pTransferId_;
  const int lanes = op == u"pull" && size >= kManyLanesFrom ? kManyLanes : 1;
  auto waiter = std::make_shared<QPromise<bool>>();
  waiter->start();
  ActiveP2p& record = activeP2p_[transferId];
  record = {.taskId = taskId, .stopwatch = stopwatch, .size = size, .waiter = waiter, .stallTimer = nullptr};
  const LiveTransferTask* transferred = task(taskId);
  engine_
      .startP2pFileTransfer({.transferId = transferId,
                             .op = op,
                             .remotePath = transferred != nullptr ? transferred->remotePath : QString(),
                             .localPath = localPath,
                             .size = size,
                             .lanes = lanes})
      .then(this, [this, transferId](bool accepted) {
        const auto found = activeP2p_.find(transferId);
        if (found == activeP2p_.end()) return;
        if (!accepted) {
          const auto refused = found->second.waiter;
          activeP2p_.erase(found);
          refused->addResult(false);
          refused->finish();
          return;
        }
        found->second.stallTimer = std::make_unique<QTimer>();
        found->second.stallTimer->setSingleShot(true);
        connect(found->second.stallTimer.get(), &QTimer::timeout, this, [this, transferId] {
          const auto stalled = activeP2p_.find(transferId);
          if (stalled == activeP2p_.end()) return;
          const auto timedOut = stalled->second.waiter;
          activeP2p_.erase(stalled);
          engine_.cancelP2pFileTransfer(transferId);
          failWith(*timedOut, kP2pStalled);
        });
        found->second.stallTimer->start(options_.p2pStallLimit);
      });
  return waiter->future();
}

void LiveFileTransferController::onP2pProgress(const QVariantMap& event) {
  const auto found = activeP2p_.find(event.value(QStringLiteral("transferId")).toLongLong());
  if (found == activeP2p_.end()) return;
  ActiveP2p& transfer = found->second;
  if (transfer.stallTimer) transfer.stallTimer->start(options_.p2pStallLimit);
  const qint64 total = event.contains(QStringLiteral("totalSize"))
                           ? event.value(QStringLiteral("totalSize")).toLongLong()
                           : transfer.size;
  const double bytesDone = event.value(QStringLiteral("bytesDone")).toDouble();
  const double progress = total >= 1 ? std::clamp(bytesDone / total, 0.0, 1.0) : 1.0;
  const double seconds = transfer.stopwatch->elapsed() / 1000.0;
  showProgress(transfer.taskId, progress, seconds > kShortestSpeedSample ? bytesDone / seconds : 0, true);
}

void LiveFileTransferController::onP2pDone(const QVariantMap& event) {
  const auto found = activeP2p_.find(event.value(QStringLiteral("transferId")).toLongLong());
  if (found == activeP2p_.end()) return;
  ActiveP2p transfer = std::move(found->second);
  activeP2p_.erase(found);
  if (event.value(QStringLiteral("ok")).typeId() == QMetaType::Bool &&
      event.value(QStringLiteral("ok")).toBool()) {
    showProgress(transfer.taskId, 1, 0, true);
    transfer.waiter->addResult(true);
    transfer.waiter->finish();
    return;
  }
  const QString error = event.value(QStringLiteral("error")).toString();
  failWith(*transfer.waiter, error.isEmpty() ? kP2pFailed : error);
}

}  // namespace quorvane::app
