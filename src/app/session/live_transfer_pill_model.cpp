#include "app/session/live_transfer_pill_model.h"

#include <algorithm>
#include <cmath>

namespace quorvane::app {

LiveTransferPillModel::LiveTransferPillModel(QObject* parent) : QObject(parent) {}

void LiveTransferPillModel::setController(QObject* controller) {
  auto* transfers = qobject_cast<LiveFileTransferController*>(controller);
  if (transfers == controller_) return;
  if (controller_) disconnect(controller_, nullptr, this, nullptr);
  controller_ = transfers;
  if (controller_) {
    connect(controller_, &LiveFileTransferController::changed, this, &LiveTransferPillModel::changed);
  }
  emit changed();
}

void LiveTransferPillModel::setCollapsed(bool collapsed) {
  if (collapsed == collapsed_) return;
  collapsed_ = collapsed;
  emit changed();
}

TransferBannerState LiveTransferPillModel::state() const {
  return controller_ ? controller_->banner().state : TransferBannerState::Idle;
}

LiveTransferPillModel::Face LiveTransferPillModel::face() const {
  if (state() == TransferBannerState::Idle) return None;
  return collapsed_ ? Badge : Card;
}

bool LiveTransferPillModel::isUpload() const {
  return controller_ && controller_->bannerIsUpload();
}

QString LiveTransferPillModel::title() const {
  if (!controller_) return {};
  switch (state()) {
    case TransferBannerState::Done:
      return QStringLiteral("传输完成");
    case TransferBannerState::Error:
      return controller_->bannerError().isEmpty() ? QStringLiteral("传输失败") : controller_->bannerError();
    default:
      return controller_->bannerFileName().isEmpty() ? QStringLiteral("文件传输中")
                                                     : controller_->bannerFileName();
  }
}

QString LiveTransferPillModel::detail() const {
  return state() == TransferBannerState::Done ? controller_->bannerFileName() : QString();
}

double LiveTransferPillModel::progress() const {
  if (state() == TransferBannerState::Done) return 1;
  return controller_ ? std::clamp(controller_->bannerProgress(), 0.0, 1.0) : 0;
}

QString LiveTransferPillModel::percentText() const {
  const double banner = controller_ ? controller_->bannerProgress() : 0;
  return QStringLiteral("%1%").arg(std::clamp(static_cast<int>(std::lround(banner * 100)), 0, 100));
}

QString LiveTransferPillModel::speedText() const {
  return LiveFileTransferController::formatSpeed(controller_ ? controller_->bannerSpeed() : 0);
}

QString LiveTransferPillModel::countText() const {
  if (!controller_ || controller_->totalCount() <= 0) return {};
  const int total = controller_->totalCount();
  const int done = controller_->doneCount() + (state() == TransferBannerState::Running ? 1 : 0);
  return QStringLiteral("%1/%2").arg(std::clamp(done, 0, total)).arg(total);
}

}  // namespace quorvane::app
