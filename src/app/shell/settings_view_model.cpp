/*
 * Translates between the stored settings and the indexes, captions and typed text of the settings
 * page. Nothing is cached: getters read the store each time, setters write to it, and its change
 * signal is passed on to the view.
 */
#include "app/shell/settings_view_model.h"

#include "app/services/host_manager.h"
#include "app/services/local_store.h"
#include "app/shell/shell_services.h"

namespace quorvane::app {

namespace {
const QString kTray = QStringLiteral("tray");
const QString kExit = QStringLiteral("exit");
}  // namespace

SettingsViewModel::SettingsViewModel(QObject* parent)
    : SettingsViewModel(*ShellServices::current().store, ShellServices::current().hostManager, parent) {}

// The store must outlive this object; the host manager may be null, which savePort allows for.
SettingsViewModel::SettingsViewModel(LocalStore& store, HostManager* hostManager, QObject* parent)
    : QObject(parent), store_(&store), host_(hostManager) {
  connect(store_, &LocalStore::changed, this, &SettingsViewModel::changed);
}

// Accepts an optional sign, then decimal digits or hexadecimal after 0x: 0x1F90 gives 8080. Blank
// text, other characters or a number too large for 64 bits give kDefaultPort. The result may lie
// outside the port range, as -5 gives -1 and 99999999 gives 1000000.
int SettingsViewModel::parsePort(const QString& typed) {
  QString text = typed.trimmed();
  bool negative = false;
  if (text.startsWith(u'+') || text.startsWith(u'-')) {
    negative = text.startsWith(u'-');
    text.remove(0, 1);
  }
  bool ok = false;
  qlonglong value = 0;
  if (text.startsWith(QStringLiteral("0x"), Qt::CaseInsensitive)) {
    value = text.mid(2).toLongLong(&ok, 16);
  } else if (!text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) { return c.isDigit(); })) {
    value = text.toLongLong(&ok, 10);
  }
  if (!ok) return kDefaultPort;
  value = negative ? -value : value;
  // Far outside the port range is as good as its bound; the store clamps it.
  return int(std::clamp<qlonglong>(value, -1, 1'000'000));
}

int SettingsViewModel::themeIndex() const {
  switch (store_->themeMode()) {
    case ThemeMode::Light:
      return 1;
    case ThemeMode::Dark:
      return 2;
    default:
      return 0;
  }
}

int SettingsViewModel::hostUdpPort() const {
  return store_->hostUdpPort();
}

bool SettingsViewModel::hostAutoStart() const {
  return store_->hostAutoStart();
}

int SettingsViewModel::closeIndex() const {
  const QString behavior = store_->closeBehavior();
  // An unrecognised stored value counts as 0, the choice that setCloseIndex writes as "ask".
  return behavior == kTray ? 1 : behavior == kExit ? 2 : 0;
}

QString SettingsViewModel::closeCaption() const {
  switch (closeIndex()) {
    case 1:
      return QStringLiteral("最小化到系统托盘，保持后台被控在线");
    case 2:
      return QStringLiteral("直接退出程序并停止被控服务");
    default:
      return QStringLiteral("每次点击关闭按钮时弹窗询问");
  }
}

void SettingsViewModel::setThemeIndex(int index) {
  store_->setThemeMode(index == 1 ? ThemeMode::Light : index == 2 ? ThemeMode::Dark : ThemeMode::System);
}

void SettingsViewModel::setHostAutoStart(bool wanted) {
  store_->updateHostSettings({.hostAutoStart = wanted});
}

void SettingsViewModel::setCloseIndex(int index) {
  store_->setCloseBehavior(index == 1 ? kTray : index == 2 ? kExit : QStringLiteral("ask"));
}

void SettingsViewModel::savePort(const QString& typed) {
  // The port is stored before the restart and also when no host is running; a stopped host is not
  // started by this.
  store_->updateHostSettings({.hostUdpPort = parsePort(typed)});
  if (host_ != nullptr && host_->isRunning()) (void)host_->restartHost();
}

}  // namespace quorvane::app
