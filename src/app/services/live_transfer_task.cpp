#include "app/services/live_transfer_task.h"

#include <algorithm>

namespace quorvane::app {

void TransferBanner::syncFromQueue(const QList<LiveTransferTask>& queue, bool runningFallback) {
  using Status = LiveTransferTaskStatus;
  totalCount = static_cast<int>(
      std::ranges::count_if(queue, [](const auto& task) { return task.status != Status::Canceled; }));
  doneCount = static_cast<int>(
      std::ranges::count_if(queue, [](const auto& task) { return task.status == Status::Done; }));
  const auto withStatus = [&](Status status) {
    return std::ranges::find_if(queue, [status](const auto& task) { return task.status == status; });
  };
  if (const auto running = withStatus(Status::Running); running != queue.end()) {
    state = TransferBannerState::Running;
    isUpload = running->isUpload;
    fileName = running->name;
    progress = running->progress;
    speed = running->speed;
  } else if (const auto pending = withStatus(Status::Pending); runningFallback && pending != queue.end()) {
    state = TransferBannerState::Running;
    isUpload = pending->isUpload;
    fileName = pending->name;
    progress = 0;
    speed = 0;
  }
}

int TransferBanner::activeCount(const QList<LiveTransferTask>& queue) const {
  constexpr int kMostShown = 999;
  const auto active = std::ranges::count_if(queue, [](const auto& task) { return task.isActive(); });
  if (active > 0) return static_cast<int>(active);
  if (state != TransferBannerState::Running) return 0;
  return std::clamp(totalCount - doneCount, 1, kMostShown);
}

}  // namespace quorvane::app
