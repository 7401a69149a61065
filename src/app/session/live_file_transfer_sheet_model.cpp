#include "app/session/live_file_transfer_sheet_model.h"

#include <algorithm>
#include <cmath>

namespace quorvane::app {
namespace {

const QString kRootsSubtitle = QStringLiteral("远程磁盘与常用目录 · 不中断画面");

using Status = LiveTransferTaskStatus;

QString taskStatusText(const LiveTransferTask& task) {
  switch (task.status) {
    case Status::Pending:
      return QStringLiteral("等待中");
    case Status::Running: {
      const int percent = std::clamp(static_cast<int>(std::lround(task.progress * 100)), 0, 100);
      return QStringLiteral("%1% · %2").arg(percent).arg(LiveFileTransferController::formatSpeed(task.speed));
    }
    case Status::Done:
      return QStringLiteral("已完成");
    case Status::Failed:
      return task.error.value_or(QString()).isEmpty() ? QStringLiteral("失败") : *task.error;
    case Status::Canceled:
      return QStringLiteral("已取消");
  }
  return {};
}

}  // namespace

LiveFileTransferSheetModel::LiveFileTransferSheetModel(QObject* parent) : QObject(parent) {
  connect(&entries_, &RemoteEntryList::folderAsked, this, &LiveFileTransferSheetModel::openFolder);
  connect(&entries_, &RemoteEntryList::toggleAsked, this, &LiveFileTransferSheetModel::toggleSelected);
  connect(&entries_, &RemoteEntryList::downloadAsked, this, &LiveFileTransferSheetModel::downloadOne);
  noticeTimer_.setSingleShot(true);
  noticeTimer_.setInterval(kNoticeMs);
  connect(&noticeTimer_, &QTimer::timeout, this, [this] {
    notice_.clear();
    emit noticeChanged();
  });
}

void LiveFileTransferSheetModel::setController(QObject* controller) {
  auto* transfers = qobject_cast<LiveFileTransferController*>(controller);
  if (transfers == controller_) return;
  if (controller_) disconnect(controller_, nullptr, this, nullptr);
  controller_ = transfers;
  if (controller_) {
    connect(controller_, &LiveFileTransferController::changed, this, &LiveFileTransferSheetModel::sync);
    if (controller_->entries().isEmpty() && !controller_->loading() && controller_->errorText().isEmpty()) {
      controller_->loadRoots();
    }
  }
  sync();
  emit controllerChanged();
}

void LiveFileTransferSheetModel::sync() {
  entries_.setEntries(controller_ ? sortedRemoteEntries(controller_->entries(), sortField_, sortAscending_)
                                  : QList<RemoteFileEntry>());
  QVariantList rows = buildQueueRows();
  if (rows != queueRows_) {
    queueRows_ = std::move(rows);
    emit queueRowsChanged();
  }
  emit changed();
}

QString LiveFileTransferSheetModel::subtitle() const {
  const QString path = controller_ ? controller_->currentPath() : QString();
  return path.isEmpty() ? kRootsSubtitle : path;
}

bool LiveFileTransferSheetModel::loading() const {
  return controller_ && controller_->loading();
}

QString LiveFileTransferSheetModel::errorText() const {
  return controller_ ? controller_->errorText() : QString();
}

bool LiveFileTransferSheetModel::canGoUp() const {
  return controller_ && controller_->canGoUp();
}

QString LiveFileTransferSheetModel::selectionText() const {
  return QStringLiteral("已选 %1 个文件").arg(selected_.size());
}

bool LiveFileTransferSheetModel::hasQueue() const {
  return controller_ && !controller_->queue().isEmpty();
}

QString LiveFileTransferSheetModel::queueChipText() const {
  if (!controller_) return {};
  const int active = controller_->activeCount();
  return QStringLiteral("队列 (%1)").arg(active >= 1 ? active : controller_->queue().size());
}

bool LiveFileTransferSheetModel::hasActiveTransfer() const {
  return controller_ && controller_->hasActiveTransfer();
}

QVariantList LiveFileTransferSheetModel::buildQueueRows() const {
  QVariantList rows;
  if (!controller_) return rows;
  const QList<LiveTransferTask> queue = controller_->queue();
  for (auto task = queue.crbegin(); task != queue.crend(); ++task) {
    rows.append(QVariantMap{{QStringLiteral("isUpload"), task->isUpload},
                            {QStringLiteral("name"), task->name},
                            {QStringLiteral("status"), taskStatusText(*task)},
                            {QStringLiteral("failed"), task->status == Status::Failed}});
  }
  return rows;
}

QStringList LiveFileTransferSheetModel::sortLabels() const {
  QStringList labels{QStringLiteral("名称"), QStringLiteral("时间"), QStringLiteral("大小")};
  labels[sortFieldValue()] += sortAscending_ ? QStringLiteral(" ↑") : QStringLiteral(" ↓");
  return labels;
}

void LiveFileTransferSheetModel::toggleSort(int field) {
  if (field < 0 || field > 2) return;
  const auto wanted = static_cast<RemoteSortField>(field);
  if (wanted == sortField_) {
    sortAscending_ = !sortAscending_;
  } else {
    sortField_ = wanted;
    // Newest and largest first.
    sortAscending_ = wanted == RemoteSortField::Name;
  }
  emit sortChanged();
  sync();
}

void LiveFileTransferSheetModel::setSelection(QSet<QString> selected) {
  if (selected == selected_) return;
  selected_ = std::move(selected);
  entries_.setSelected(selected_);
  emit selectionChanged();
}

void LiveFileTransferSheetModel::toggleSelected(const QString& path) {
  QSet<QString> selected = selected_;
  if (!selected.remove(path)) selected.insert(path);
  setSelection(std::move(selected));
}

void LiveFileTransferSheetModel::clearSelection() {
  setSelection({});
}

void LiveFileTransferSheetModel::toggleQueue() {
  showQueue_ = !showQueue_;
  emit changed();
}

void LiveFileTransferSheetModel::goUp() {
  clearSelection();
  if (controller_) controller_->goUp();
}

void LiveFileTransferSheetModel::refresh() {
  if (controller_ && !controller_->loading()) controller_->refresh();
}

void LiveFileTransferSheetModel::openFolder(const QString& path) {
  clearSelection();
  if (controller_) controller_->openDirectory(path);
}

void LiveFileTransferSheetModel::downloadOne(const QString& path) {
  if (!controller_) return;
  const auto& shown = entries_.entries();
  const auto entry = std::ranges::find(shown, path, &RemoteFileEntry::path);
  if (entry == shown.end() || entry->isDir) return;
  const RemoteFileEntry file = *entry;
  controller_->enqueueDownloads({file});
  flashNotice(QStringLiteral("已加入后台传输「%1」").arg(file.name));
}

void LiveFileTransferSheetModel::downloadSelected() {
  if (!controller_) return;
  QList<RemoteFileEntry> files;
  for (const RemoteFileEntry& entry : entries_.entries()) {
    if (!entry.isDir && selected_.contains(entry.path)) files.append(entry);
  }
  if (files.isEmpty()) return;
  const int queued = controller_->enqueueDownloads(files);
  clearSelection();
  flashQueued(queued);
}

void LiveFileTransferSheetModel::upload() {
  if (!controller_) return;
  if (controller_->currentPath().isEmpty()) {
    flashNotice(QStringLiteral("请先进入目标磁盘或文件夹后再上传"));
    return;
  }
  controller_->pickAndEnqueueUploads().then(this, [self = QPointer(this)](int queued) {
    if (self) self->flashQueued(queued);
  });
}

bool LiveFileTransferSheetModel::mayCreateFolder() {
  if (!controller_) return false;
  if (!controller_->currentPath().isEmpty()) return true;
  flashNotice(QStringLiteral("请先进入磁盘或文件夹再新建目录"));
  return false;
}

void LiveFileTransferSheetModel::createFolder(const QString& name) {
  const QString trimmed = name.trimmed();
  if (!controller_ || trimmed.isEmpty()) return;
  controller_->createFolder(trimmed).then(
      this, [self = QPointer(this), trimmed](const std::optional<QString>& error) {
        if (!self) return;
        self->flashNotice(error ? QStringLiteral("创建失败：%1").arg(*error)
                                : QStringLiteral("已创建文件夹「%1」").arg(trimmed));
      });
}

void LiveFileTransferSheetModel::cancelAll() {
  if (controller_) controller_->cancelAll();
}

void LiveFileTransferSheetModel::clearFinished() {
  if (controller_) controller_->clearFinished();
}

void LiveFileTransferSheetModel::flashQueued(int count) {
  if (count > 0) flashNotice(QStringLiteral("已加入后台传输（%1 个文件），可关闭窗口继续操控").arg(count));
}

void LiveFileTransferSheetModel::flashNotice(const QString& text) {
  noticeTimer_.stop();
  notice_ = text;
  noticeTimer_.start();
  emit noticeChanged();
}

}  // namespace quorvane::app
