#include "app/session/viewer_hud_state.h"

#include <QDateTime>

#include "app/services/corner_hud_service.h"
#include "app/session/drop_upload.h"

namespace quorvane::app {
namespace {

const QList<int> kAltTab{18, 9};
const QList<int> kCtrlAltDel{17, 18, 46};

}  // namespace

ViewerHudState::ViewerHudState(QObject* parent) : QObject(parent) {
  hideTimer_.setSingleShot(true);
  hideTimer_.setInterval(kAutoHideMs);
  connect(&hideTimer_, &QTimer::timeout, this, &ViewerHudState::hide);
  events_ =
      engine_.nativeEventsStream().listen([this](const QVariantMap& event) { handleNativeEvent(event); });
}

ViewerHudState::~ViewerHudState() {
  events_.cancel();
  hideTimer_.stop();
}

void ViewerHudState::setSession(ViewerSession* session) {
  if (session == session_) return;
  if (session_) disconnect(session_, nullptr, this, nullptr);
  session_ = session;
  if (session_) {
    connect(session_, &ViewerSession::changed, this, &ViewerHudState::changed);
    connect(session_, &ViewerSession::startChanged, this, &ViewerHudState::followTransfers);
  }
  followTransfers();
  emit sessionChanged();
  emit changed();
}

void ViewerHudState::followTransfers() {
  disconnect(transfersWatch_);
  if (session_ && session_->transfers()) {
    transfersWatch_ =
        connect(session_->transfers(), &LiveFileTransferController::changed, this, &ViewerHudState::changed);
  }
  emit changed();
}

void ViewerHudState::reveal(bool autoHide) {
  hideTimer_.stop();
  if (!hudVisible_) {
    hudVisible_ = true;
    emit changed();
  }
  if (autoHide && !pinned_) hideTimer_.start();
}

void ViewerHudState::hide() {
  // A pin made while the countdown ran holds the bar.
  if (pinned_ || !hudVisible_) return;
  hudVisible_ = false;
  emit changed();
}

void ViewerHudState::togglePin() {
  pinned_ = !pinned_;
  hudVisible_ = true;
  emit changed();
  if (!pinned_) reveal(true);
}

void ViewerHudState::toggleScreenOff() {
  if (session_) session_->togglePrivacy();
}

void ViewerHudState::sendWindowsKey() {
  engine_.sendKeyTap();
}

void ViewerHudState::sendTaskView() {
  engine_.sendWindowsTaskView();
}

void ViewerHudState::sendAltTab() {
  engine_.sendKeyCombo(kAltTab);
}

void ViewerHudState::sendCtrlAltDel() {
  engine_.sendKeyCombo(kCtrlAltDel);
}

void ViewerHudState::requestKeyframe() {
  engine_.requestKeyframe();
}

bool ViewerHudState::capsuleShown() const {
  return session_ == nullptr || !session_->live() || hudVisible_ || pinned_;
}

QString ViewerHudState::qualityLabel() const {
  const StreamConfig config = session_ ? session_->streamConfig() : StreamConfig{};
  return QStringLiteral("%1p · %2Hz ▾").arg(config.height).arg(config.fps);
}

QString ViewerHudState::filesLabel() const {
  const int active = filesAccent() ? session_->transfers()->activeCount() : 0;
  return active > 0 ? QStringLiteral("文件 (%1)").arg(active) : QStringLiteral("文件");
}

bool ViewerHudState::filesAccent() const {
  return session_ && session_->transfers() && session_->transfers()->activeCount() > 0;
}

QString ViewerHudState::screenOffLabel() const {
  return labelOf(session_ ? session_->streamConfig().screenOff : ScreenOffOption::None);
}

bool ViewerHudState::screenOffAccent() const {
  return session_ && session_->streamConfig().screenOff == ScreenOffOption::VirtualDisplay;
}

QString ViewerHudState::pinLabel() const {
  return pinned_ ? QStringLiteral("取消固定") : QStringLiteral("固定");
}

QString ViewerHudState::dropTitle() const {
  return dragFileCount_ < 2 ? QStringLiteral("松手传输到远程桌面")
                            : QStringLiteral("松手传输 %1 个项目到远程桌面").arg(dragFileCount_);
}

void ViewerHudState::handleNativeEvent(const QVariantMap& event) {
  const QString type = event.value(QStringLiteral("type")).toString();
  if (type == u"drag_hover") {
    const bool active = event.value(QStringLiteral("active")).toBool();
    const int count = event.value(QStringLiteral("fileCount")).toInt();
    if (active == dragHover_ && count == dragFileCount_) return;
    dragHover_ = active;
    dragFileCount_ = count;
    emit dragChanged();
  } else if (type == u"drag_drop") {
    if (dragHover_ || dragFileCount_ != 0) {
      dragHover_ = false;
      dragFileCount_ = 0;
      emit dragChanged();
    }
    dropFiles(event);
  }
}

void ViewerHudState::dropFiles(const QVariantMap& event) {
  QList<DroppedFile> files = droppedFiles(event);
  if (files.isEmpty()) return;
  // Each drop has a card of its own, also when two come within one millisecond.
  static qint64 lastBatch = 0;
  lastBatch = std::max(lastBatch + 1, QDateTime::currentMSecsSinceEpoch());
  // A drop runs to its closing card also when the screen goes first; its ids run on from the screen's.
  auto* drop = new DropUpload(CornerHudService::instance(), std::move(files), QString::number(lastBatch),
                              [next = nextDropTransferId_] { return (*next)++; });
  connect(drop, &DropUpload::finished, drop, &QObject::deleteLater);
  drop->start();
}

}  // namespace quorvane::app
