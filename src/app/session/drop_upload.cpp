#include "app/session/drop_upload.h"

#include <QPointer>

#include "app/services/corner_hud_service.h"

namespace quorvane::app {
namespace {

const QString kToRemoteDesktop = QStringLiteral(" → 远程桌面");

}  // namespace

QString DropOutcome::title() const {
  if (accepted == 0) return QStringLiteral("拖拽传输未建立 P2P 通道");
  return QStringLiteral("已提交 %1/%2 个文件到远程桌面").arg(accepted).arg(total);
}

QString DropOutcome::subtitle() const {
  if (accepted == 0) return QStringLiteral("请确认已建立 P2P 连接后重试");
  return QStringLiteral("后台多路传输中（画质 4K@120Hz 无感让路）");
}

DropUpload::DropUpload(CornerHudService& cards, QList<DroppedFile> files, QString batchId,
                       std::function<qint64()> nextTransferId, QObject* parent)
    : QObject(parent),
      cards_(cards),
      files_(std::move(files)),
      batchId_(std::move(batchId)),
      nextTransferId_(std::move(nextTransferId)) {
  outcome_.total = static_cast<int>(files_.size());
}

void DropUpload::start() {
  if (files_.isEmpty()) {
    finished_ = true;
    emit finished();
    return;
  }
  send(0);
}

void DropUpload::send(int index) {
  if (index >= files_.size()) {
    finish();
    return;
  }
  const DroppedFile& file = files_[index];
  const qint64 transferId = nextTransferId_();
  const int total = outcome_.total;
  const P2pFileTransfer transfer{.transferId = transferId,
                                 .op = QStringLiteral("push"),
                                 .remotePath = remoteDesktopPath(file.relativeName),
                                 .localPath = file.localPath,
                                 .size = file.size,
                                 .lanes = kLanes};
  cards_
      .showTransferProgress(file.relativeName + kToRemoteDesktop,
                            QStringLiteral("正在拖拽传输 %1/%2 个文件").arg(index + 1).arg(total), batchId_,
                            (index + 0.5) / total,
                            [self = QPointer(this), transferId] {
                              if (!self) return;
                              self->canceled_.insert(transferId);
                              self->engine_.cancelP2pFileTransfer(transferId);
                            })
      .then(this, [this, transfer] { return engine_.startP2pFileTransfer(transfer); })
      .unwrap()
      .then(this,
            [this, index, transferId](bool accepted) {
              // A cancel that came while the engine was taking the file reaches it now.
              if (accepted && canceled_.contains(transferId)) {
                engine_.cancelP2pFileTransfer(transferId);
              } else if (accepted) {
                ++outcome_.accepted;
              }
              send(index + 1);
            })
      .onFailed(this, [this, index] { send(index + 1); });
}

void DropUpload::finish() {
  const auto ended = [this] {
    finished_ = true;
    emit finished();
  };
  cards_.showTransferDone(outcome_.subtitle(), outcome_.title(), batchId_)
      .then(this, ended)
      .onFailed(this, ended);
}

}  // namespace quorvane::app
