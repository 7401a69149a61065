#include "app/session/control_drawer_model.h"

#include <QClipboard>
#include <QGuiApplication>

#include "app/session/quality_rules.h"

namespace quorvane::app {
namespace {

constexpr int kTabs = 3;

}  // namespace

void ControlDrawerModel::setSession(ViewerSession* session) {
  if (session == session_) return;
  if (session_) session_->disconnect(this);
  session_ = session;
  if (session_) {
    stats_ = session_->stats();
    seen_ = session_->streamConfig();
    displayScale_ = session_->displayScalePercent();
    const LiveFileTransferController* transfers = session_->transfers();
    activeTransfers_ = transfers != nullptr ? transfers->activeCount() : 0;
    connect(session_, &ViewerSession::changed, this, &ControlDrawerModel::followSession);
    askChroma444Support();
  }
  emit sessionChanged();
  emit changed();
}

StreamConfig ControlDrawerModel::config() const {
  return session_ ? session_->streamConfig() : seen_;
}

// Whoever changed the session's configuration, the drawer shows it, and its size fields with it.
void ControlDrawerModel::followSession() {
  const StreamConfig now = config();
  const bool moved = now != seen_;
  seen_ = now;
  emit changed();
  if (moved) emit sizeFieldsReset();
}

void ControlDrawerModel::take(const StreamConfig& next) {
  if (!session_) return;
  const bool same = next == seen_;
  session_->applyConfig(next);
  // The session's notice resets the fields when the configuration moved; they show its size
  // again also when it did not.
  if (same) emit sizeFieldsReset();
}

QString ControlDrawerModel::chroma444Note() const {
  return quality_rules::chroma444DrawerNote(config(), chroma444Supported(), stats_);
}

bool ControlDrawerModel::virtualDisplayActive() const {
  return quality_rules::virtualDisplayActive(config(), stats_);
}

QString ControlDrawerModel::displayScaleCaption() const {
  return quality_rules::displayScaleCaption(displayScale_);
}

QString ControlDrawerModel::figures() const {
  return quality_rules::drawerFigures(stats_);
}

QString ControlDrawerModel::targetActualLine() const {
  if (!stats_.connected || stats_.videoWidth <= 0 || stats_.videoHeight <= 0) return {};
  const StreamConfig now = config();
  return QStringLiteral("目标 %1×%2  ·  实际 %3×%4")
      .arg(now.width)
      .arg(now.height)
      .arg(stats_.videoWidth)
      .arg(stats_.videoHeight);
}

bool ControlDrawerModel::downscaleNote() const {
  const StreamConfig now = config();
  return !targetActualLine().isEmpty() && !stats_.isLan &&
         (stats_.videoWidth < now.width || stats_.videoHeight < now.height);
}

QVariantList ControlDrawerModel::displayScales() {
  QVariantList scales;
  for (int percent : quality_rules::kDisplayScales) {
    scales.append(QVariantMap{{QStringLiteral("value"), percent},
                              {QStringLiteral("label"), quality_rules::displayScaleLabel(percent)}});
  }
  return scales;
}

double ControlDrawerModel::drawerWidth(double windowWidth, double windowHeight) {
  return quality_rules::drawerWidth(windowWidth, windowHeight);
}

bool ControlDrawerModel::selectTab(int tab) {
  if (tab < 0 || tab >= kTabs || tab == tab_) return false;
  tab_ = tab;
  emit changed();
  return true;
}

void ControlDrawerModel::chooseLocalSize(int width, int height) {
  const QSize size = quality_rules::clampedLocalSize({width, height});
  chooseSize(size.width(), size.height());
}

void ControlDrawerModel::applyTypedSize(const QString& width, const QString& height) {
  const QSize size = quality_rules::typedSizeOrCurrent(config(), width, height);
  chooseSize(size.width(), size.height());
}

void ControlDrawerModel::enableVirtualDisplay(int width, int height) {
  const QSize size = quality_rules::clampedLocalSize({width, height});
  take(config().copyWith(
      {.width = size.width(), .height = size.height(), .screenOff = ScreenOffOption::VirtualDisplay}));
}

void ControlDrawerModel::chooseDisplayScale(int percent) {
  displayScale_ = percent;
  emit changed();
  if (session_) session_->setDisplayScale(percent);
}

void ControlDrawerModel::toggleAudio() {
  if (session_) session_->toggleMute();
}

void ControlDrawerModel::sendClipboard() {
  const QClipboard* clipboard = QGuiApplication::clipboard();
  const QString text = clipboard != nullptr ? clipboard->text() : QString();
  if (session_ && !text.isEmpty()) session_->sendClipboard(text);
}

void ControlDrawerModel::requestKeyframe() {
  if (session_) session_->engine().requestKeyframe();
}

void ControlDrawerModel::leave() {
  if (session_) session_->disconnectAndBack();
}

}  // namespace quorvane::app
