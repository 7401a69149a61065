/*
 * Turns the present state of the host manager and the store into the flags and texts of the
 * Hardware tab, and passes its buttons back to them. The host manager may be null: the flags then
 * read false and the phase "failed", while the stored commands can still be read and changed. Both
 * sources feed the one `changed` signal, so every property is read again after a change in either.
 */
#include "app/shell/hardware_tab_view_model.h"

#include <QClipboard>
#include <QGuiApplication>

#include "app/services/host_manager.h"
#include "app/services/local_store.h"
#include "app/shell/shell_services.h"

namespace quorvane::app {

namespace {

// Serves as the status text when there is no host manager and is also compared with the manager's
// own text below, so both wordings must stay identical.
const QString kMissingAgent = QStringLiteral("未找到 quorvane-host-mac（仅主控可用）");

/// The host manager's texts after a start that went wrong; "已停止 (exit 0)" is a plain end.
bool readsAsFailure(const QString& status) {
  // Compared by its beginning, so a reason may follow the words.
  if (status.startsWith(u"启动失败") || status == kMissingAgent) return true;
  // "已停止 (exit 1)" is a failure, while "已停止 (exit 0)" and a stop text without an exit code are
  // not.
  return status.startsWith(u"已停止 (exit ") && status != u"已停止 (exit 0)";
}

}  // namespace

HardwareTabViewModel::HardwareTabViewModel(QObject* parent)
    : HardwareTabViewModel(*ShellServices::current().store, ShellServices::current().hostManager, parent) {}

HardwareTabViewModel::HardwareTabViewModel(LocalStore& store, HostManager* hostManager, QObject* parent)
    : QObject(parent), store_(&store), host_(hostManager) {
  connect(store_, &LocalStore::changed, this, &HardwareTabViewModel::changed);
  if (host_ != nullptr) connect(host_, &HostManager::changed, this, &HardwareTabViewModel::changed);
}

// The order matters: the status text is consulted only when the agent is neither starting nor
// running, so a failure text cannot override a live agent.
QString HardwareTabViewModel::phase() const {
  if (host_ == nullptr) return QStringLiteral("failed");
  if (host_->isStarting()) return QStringLiteral("starting");
  if (host_->isRunning()) return QStringLiteral("running");
  return readsAsFailure(host_->statusText()) ? QStringLiteral("failed") : QStringLiteral("stopped");
}

QString HardwareTabViewModel::pipelineLabel() const {
  return host_ != nullptr ? host_->pipelineLabel() : HostReadings{}.pipelineLabel;
}

QString HardwareTabViewModel::statusText() const {
  return host_ != nullptr ? host_->statusText() : kMissingAgent;
}

bool HardwareTabViewModel::vddPresent() const {
  return host_ != nullptr && host_->vddActive();
}

QString HardwareTabViewModel::vddStatus() const {
  return vddPresent() ? QStringLiteral("已就绪 · 支持物理熄屏 (MttVDD)")
                      : QStringLiteral("未安装（当前为软件黑屏遮罩兜底）");
}

bool HardwareTabViewModel::gamepadReady() const {
  return host_ != nullptr && host_->gamepadDriverReady();
}

QString HardwareTabViewModel::gamepadBadge() const {
  return gamepadReady() ? QStringLiteral("已就绪") : QStringLiteral("未安装");
}

QString HardwareTabViewModel::gamepadStatus() const {
  return gamepadReady()
             ? QStringLiteral("已就绪 · 支持 4 路虚拟 Xbox 360 手柄与双马达震动")
             : QStringLiteral("未安装（主控端连接实体手柄时需在宿主机安装 MIT 开源 ViGEmBus 驱动）");
}

bool HardwareTabViewModel::admin() const {
  return host_ != nullptr && host_->runningAsAdmin();
}

QString HardwareTabViewModel::adminBadge() const {
  return admin() ? QStringLiteral("已提权运行") : QStringLiteral("标准权限");
}

QString HardwareTabViewModel::vddPlugCmd() const {
  return store_->vddPlugCmd();
}

QString HardwareTabViewModel::vddUnplugCmd() const {
  return store_->vddUnplugCmd();
}

QString HardwareTabViewModel::driverPage() {
  // Read at each call. An unset variable and one holding only blanks both lead to the default
  // page.
  const QString page = qEnvironmentVariable(kDriverPageSetting.toLatin1().constData()).trimmed();
  return page.isEmpty() ? kDefaultDriverPage : page;
}

// The limit itself counts as wide enough: 680 gives true, 679.5 gives false.
bool HardwareTabViewModel::sideBySide(double width) {
  return width >= kSideBySideWidth;
}

void HardwareTabViewModel::restart() {
  if (host_ != nullptr) (void)host_->restartHost();
}

void HardwareTabViewModel::saveVddCommands(const QString& plug, const QString& unplug) {
  // Stored before the restart, so an agent started below comes up after the new commands are in
  // place. A blank command is stored as empty text, and a stopped agent stays stopped.
  store_->updateHostSettings({.vddPlugCmd = plug.trimmed(), .vddUnplugCmd = unplug.trimmed()});
  if (host_ != nullptr && host_->isRunning()) (void)host_->restartHost();
}

void HardwareTabViewModel::copyDriverPage() {
  QGuiApplication::clipboard()->setText(driverPage());
  emit toast(QStringLiteral("已复制 ViGEmBus 官方下载链接"), false);
}

}  // namespace quorvane::app
