#include "app/session/drop_upload.h"

#include "app/services/corner_hud_service.h"

namespace quorvane::app {
namespace {

using Status = LiveTransferTaskStatus;

const QString kToRemoteDesktop = QStringLiteral(" → 远程桌面");

}  // namespace

QString DropOutcome::title() const {
  if (interrupted) return QStringLiteral("拖拽传输已中断");
  if (canceled) return QStringLiteral("已取消拖拽传输");
  if (done == 0) return QStringLiteral("拖拽传输失败");
  return QStringLiteral("已传输 %1/%2 个文件到远程桌面").arg(done).arg(total);
}

QString DropOutcome::subtitle() const {
  const QString arrived = QStringLiteral("已传输 %1/%2 个文件").arg(done).arg(total);
  if (interrupted) return QStringLiteral("已结束远控会话 · ") + arrived;
  if (canceled) return arrived;
  const QString error = lastError.isEmpty() ? QStringLiteral("传输失败") : lastError;
  if (done == 0) return error;
  if (failed > 0) return QStringLiteral("%1 个失败：").arg(failed) + error;
  return QStringLiteral("已保存到远程电脑的桌面");
}

DropUpload::DropUpload(LiveFileTransferController& transfers, CornerHudService& cards,
                       QList<DroppedFile> files, QString batchId, QObject* parent)
    : QObject(parent),
      transfers_(&transfers),
      cards_(cards),
      files_(std::move(files)),
      batchId_(std::move(batchId)) {
  outcome_.total = static_cast<int>(files_.size());
}

DropUpload::~DropUpload() {
  if (finished_ || files_.isEmpty()) return;
  outcome_.interrupted = true;
  cards_.showTransferDone(outcome_.subtitle(), outcome_.title(), batchId_);
}

void DropUpload::start() {
  if (files_.isEmpty()) {
    finished_ = true;
    emit finished();
    return;
  }
  showProgress(0, 0);
  makeNextFolder(remoteFoldersFor(files_));
}

void DropUpload::makeNextFolder(QStringList folders) {
  if (finished_) return;
  if (transfers_ == nullptr) return;
  if (folders.isEmpty()) {
    enqueue();
    return;
  }
  // A folder that exists already refuses to be made again; a folder that really cannot be made
  // shows as its files' failures.
  const QString folder = folders.takeFirst();
  transfers_->rpc({.op = QStringLiteral("mkdir"), .path = folder})
      .then(this, [this, folders](const Json&) { makeNextFolder(folders); })
      .onFailed(this, [this, folders](const std::exception&) { makeNextFolder(folders); });
}

void DropUpload::enqueue() {
  QList<RemoteUpload> uploads;
  for (const DroppedFile& file : files_) {
    uploads.append({.localPath = file.localPath,
                    .remotePath = remoteDesktopPath(file.relativeName),
                    .name = file.relativeName.section(u'\\', -1)});
  }
  taskIds_ = transfers_->enqueueUploadsTo(uploads);
  connect(transfers_, &LiveFileTransferController::changed, this, &DropUpload::follow);
  follow();
}

void DropUpload::follow() {
  if (finished_ || transfers_ == nullptr) return;
  const QList<LiveTransferTask> queue = transfers_->queue();
  int ended = 0;
  int done = 0;
  int failed = 0;
  QString lastError;
  std::optional<std::pair<int, double>> running;
  for (int index = 0; index < taskIds_.size(); ++index) {
    const auto found =
        std::ranges::find_if(queue, [id = taskIds_[index]](const auto& task) { return task.id == id; });
    // A task cleared from the queue had ended, and had already been counted here.
    const Status status = found == queue.end() ? Status::Canceled : found->status;
    if (status == Status::Running && !running) running = std::pair{index, found->progress};
    if (status == Status::Pending || status == Status::Running) continue;
    ++ended;
    if (status == Status::Done) ++done;
    if (status == Status::Failed) {
      ++failed;
      lastError = found->error.value_or(QString());
    }
  }
  // Once counted, an end is kept, so that clearing the queue's finished tasks changes nothing.
  outcome_.done = std::max(outcome_.done, done);
  outcome_.failed = std::max(outcome_.failed, failed);
  if (!lastError.isEmpty()) outcome_.lastError = lastError;
  if (ended == taskIds_.size()) {
    finish();
    return;
  }
  if (running) showProgress(running->first, running->second);
}

void DropUpload::showProgress(int index, double fileProgress) {
  const int total = static_cast<int>(files_.size());
  cards_.showTransferProgress(files_[index].relativeName + kToRemoteDesktop,
                              QStringLiteral("正在拖拽传输 %1/%2 个文件").arg(index + 1).arg(total), batchId_,
                              (index + fileProgress) / total, [self = QPointer(this)] {
                                if (self) self->cancel();
                              });
}

void DropUpload::cancel() {
  if (finished_) return;
  outcome_.canceled = true;
  if (taskIds_.isEmpty() || transfers_ == nullptr) {
    finish();
    return;
  }
  transfers_->cancelTasks(taskIds_);
  follow();
}

void DropUpload::finish() {
  if (finished_) return;
  finished_ = true;
  if (transfers_ != nullptr) disconnect(transfers_, nullptr, this, nullptr);
  cards_.showTransferDone(outcome_.subtitle(), outcome_.title(), batchId_);
  emit finished();
}

}  // namespace quorvane::app
