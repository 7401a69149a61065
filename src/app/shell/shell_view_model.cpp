#include "app/shell/shell_view_model.h"

#include <QPromise>
#include <QTimer>
#include <memory>

#include "app/design/app_theme.h"
#include "app/services/auth_service.h"
#include "app/services/corner_hud_service.h"
#include "app/services/host_manager.h"
#include "app/services/local_store.h"
#include "app/shell/shell_services.h"

namespace quorvane::app {

namespace {
const QString kOnlinePrefix = QStringLiteral("信令已在线 · ");
}

Pending<void> withinLimit(Pending<void> work, std::chrono::milliseconds limit, QObject* context) {
  struct Race {
    QPromise<void> promise;
    bool done = false;
    void finish() {
      if (done) return;
      done = true;
      promise.finish();
    }
  };
  auto race = std::make_shared<Race>();
  race->promise.start();
  Pending<void> result = race->promise.future();
  QTimer::singleShot(limit, context, [race] { race->finish(); });
  work.then(context, [race] { race->finish(); }).onFailed(context, [race] { race->finish(); });
  return result;
}

ShellViewModel::ShellViewModel(QObject* parent)
    : ShellViewModel(*ShellServices::current().store, *ShellServices::current().auth,
                     ShellServices::current().hostManager, parent) {}

ShellViewModel::ShellViewModel(LocalStore& store, AuthService& auth, HostManager* hostManager,
                               QObject* parent)
    : QObject(parent), store_(&store), auth_(&auth), host_(hostManager) {
  connect(store_, &LocalStore::changed, this, &ShellViewModel::changed);
  connect(auth_, &AuthService::changed, this, &ShellViewModel::changed);
  CornerHudService::instance().ensureListening();
  if (host_ != nullptr) {
    connect(host_, &HostManager::changed, this, &ShellViewModel::changed);
    host_->attachAuth(auth);
    if (store_->hostAutoStart() && !host_->isRunning()) (void)host_->startHost();
  }
  (void)auth_->refreshAccountDevices();
}

int ShellViewModel::deviceBadge() const {
  return int(auth_->accountDevices().size() + store_->devices().size());
}

bool ShellViewModel::hostRunning() const {
  return host_ != nullptr && host_->isRunning();
}

QString ShellViewModel::hostTileText() const {
  return hostRunning() ? QStringLiteral("守护在线 · :%1").arg(host_->activeUdpPort())
                       : QStringLiteral("守护已暂停");
}

QString ShellViewModel::hostTileTooltip() const {
  return hostRunning() ? QStringLiteral("被控守护运行中（点击暂停）· UDP %1").arg(host_->activeUdpPort())
                       : QStringLiteral("被控守护已暂停（点击启动）");
}

QString ShellViewModel::hostPillText() const {
  if (host_ == nullptr) return QStringLiteral("探测中...");
  QString label = host_->natLabel();
  if ((!host_->isRunning() || !host_->signalingOnline()) && label.startsWith(kOnlinePrefix)) {
    label.remove(0, kOnlinePrefix.size());
  }
  return label;
}

void ShellViewModel::selectTab(int index) {
  if (index == currentTab_ || index < kRemoteTab || index > kHardwareTab) return;
  previousTab_ = currentTab_;
  currentTab_ = index;
  emit tabChanged();
  if (index == kRemoteTab || index == kDevicesTab) (void)auth_->refreshAccountDevices();
}

void ShellViewModel::syncRailForWidth(double windowWidth) {
  const bool wanted = railManual_.value_or(windowWidth < kWideWidth);
  if (wanted == railCollapsed_) return;
  railCollapsed_ = wanted;
  emit railChanged();
}

void ShellViewModel::toggleRail() {
  railCollapsed_ = !railCollapsed_;
  railManual_ = railCollapsed_;
  emit railChanged();
}

void ShellViewModel::toggleHost() {
  if (host_ == nullptr) return;
  if (host_->isRunning()) {
    (void)host_->stopHost();
  } else {
    (void)host_->startHost();
  }
}

void ShellViewModel::toggleTheme() {
  store_->setThemeMode(design::AppTheme::instance().dark() ? ThemeMode::Light : ThemeMode::Dark);
}

void ShellViewModel::syncNativeWindowTheme(bool isDark) {
  if (lastDarkSynced_ == isDark) return;
  lastDarkSynced_ = isDark;
  engine_.syncSystemBars(isDark);
}

QString ShellViewModel::closeAction() const {
  return store_->closeBehavior();
}

Pending<void> ShellViewModel::shutdown() {
  if (shutdown_) return readyPending();
  exiting_ = true;
  emit exitingChanged();
  Pending<void> hostStopped = host_ != nullptr ? host_->stopHost() : readyPending();
  shutdown_ = withinLimit(hostStopped, kHostStopLimit, this)
                  .then(this, [this] { return withinLimit(engine_.disconnect(), kDisconnectLimit, this); })
                  .unwrap();
  return *shutdown_;
}

void ShellViewModel::requestExit() {
  if (shutdown_) {
    emit readyToQuit();
    return;
  }
  shutdown().then(this, [this] { emit readyToQuit(); });
}

}  // namespace quorvane::app
