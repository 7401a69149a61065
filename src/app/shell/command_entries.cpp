#include "app/shell/command_entries.h"

#include <QSet>
#include <algorithm>

#include "app/shell/shell_view_model.h"

namespace quorvane::app {
namespace {

const QString kHostsGroup = QStringLiteral("远程主机");
const QString kWorkspaceGroup = QStringLiteral("工作区");
const QString kCommandsGroup = QStringLiteral("快捷指令");
// The rail's icons, which the rows of the same targets carry too.
const QString kRemoteIcon = QStringLiteral("display");
const QString kDevicesIcon = QStringLiteral("pc-display-horizontal");
const QString kNetworkIcon = QStringLiteral("diagram-3");
const QString kSettingsIcon = QStringLiteral("gear");

CommandEntry accountEntry(const AccountDevice& device) {
  const QString os = device.osVersion.isEmpty() ? device.platformLabel() : device.osVersion;
  CommandEntry entry{
      .group = kHostsGroup,
      .title =
          device.deviceName.isEmpty() ? QStringLiteral("远程主机 ") + device.deviceId : device.deviceName,
      .subtitle = device.formattedId() + QStringLiteral(" · ") + os,
      .icon = kDevicesIcon,
      .badge = device.online ? QStringLiteral("直连") : QStringLiteral("离线"),
      .online = device.online,
  };
  if (device.online) {
    entry.action = {.kind = CommandAction::Kind::Connect,
                    .target = {.deviceId = device.deviceId,
                               .displayName = device.deviceName,
                               .hostIp = device.lanIp,
                               .hostPort = ConnectTarget::kDefaultPort,
                               .isP2p = true}};
  } else {
    entry.action = {.kind = CommandAction::Kind::SelectTab, .tab = ShellViewModel::kDevicesTab};
  }
  return entry;
}

CommandEntry savedEntry(const SavedDevice& device) {
  return {
      .group = kHostsGroup,
      .title = device.name,
      .subtitle = device.isP2p ? QStringLiteral("ID ") + SavedDevice::formatDeviceId(device.deviceId) +
                                     QStringLiteral(" · 公网 P2P")
                               : QStringLiteral("%1:%2 · 局域网").arg(device.hostIp).arg(device.hostPort),
      .icon = device.isP2p ? kNetworkIcon : kDevicesIcon,
      .action = {.kind = CommandAction::Kind::Connect,
                 .target = {.deviceId = device.deviceId,
                            .displayName = device.name,
                            .hostIp = device.hostIp,
                            .hostPort = device.hostPort,
                            .isP2p = device.isP2p,
                            .password = device.password}},
      .badge = QStringLiteral("连接"),
  };
}

void addDevices(const CommandSources& sources, QList<CommandEntry>& entries) {
  QList<AccountDevice> devices;
  QSet<QString> accountCodes;
  for (const AccountDevice& device : sources.accountDevices) {
    const QString code = withoutWhitespace(device.deviceId);
    accountCodes.insert(code);
    if (code.isEmpty() || code != sources.hostCode) devices.append(device);
  }
  std::stable_sort(devices.begin(), devices.end(), [](const AccountDevice& a, const AccountDevice& b) {
    if (a.online != b.online) return a.online;
    return a.lastSeenAt > b.lastSeenAt;
  });
  for (const AccountDevice& device : devices) entries.append(accountEntry(device));
  for (const SavedDevice& device : sources.savedDevices) {
    const QString code = withoutWhitespace(device.deviceId);
    if (!code.isEmpty() && (accountCodes.contains(code) || code == sources.hostCode)) continue;
    entries.append(savedEntry(device));
  }
}

void addShortcuts(const CommandSources& sources, QList<CommandEntry>& entries) {
  using Kind = CommandAction::Kind;
  const auto tab = [](int index) { return CommandAction{.kind = Kind::SelectTab, .tab = index}; };
  entries.append({kWorkspaceGroup, QStringLiteral("前往 · 远程控制"),
                  QStringLiteral("输入 9 位代码或查看本机被控状态"), kRemoteIcon,
                  tab(ShellViewModel::kRemoteTab)});
  entries.append({kWorkspaceGroup, QStringLiteral("前往 · 我的设备"), QStringLiteral("浏览云设备与收藏主机"),
                  kDevicesIcon, tab(ShellViewModel::kDevicesTab)});
  entries.append({kWorkspaceGroup, QStringLiteral("前往 · 网络扩展"), QStringLiteral("NAT 端口映射与组网室"),
                  kNetworkIcon, tab(ShellViewModel::kNetworkTab)});
  entries.append({kWorkspaceGroup, QStringLiteral("前往 · 系统设置"),
                  QStringLiteral("外观、账号、日志与网络偏好"), kSettingsIcon,
                  tab(ShellViewModel::kSettingsTab)});

  entries.append({kCommandsGroup,
                  sources.dark ? QStringLiteral("切换为浅色主题") : QStringLiteral("切换为深色主题"),
                  QStringLiteral("即时切换全局陶瓷白 / 曜石黑外观"),
                  sources.dark ? QStringLiteral("moon") : QStringLiteral("sun"),
                  {.kind = Kind::ToggleTheme}});
  entries.append(
      {kCommandsGroup,
       sources.hostRunning ? QStringLiteral("暂停本机被控守护") : QStringLiteral("启动本机被控守护"),
       sources.hostRunning ? QStringLiteral("当前监听 UDP :%1").arg(sources.hostUdpPort)
                           : QStringLiteral("启动后可被其他设备远控"),
       sources.hostRunning ? QStringLiteral("pause-fill") : QStringLiteral("play-fill"),
       {.kind = Kind::ToggleHost}});
  entries.append({kCommandsGroup,
                  QStringLiteral("刷新云设备列表"),
                  QStringLiteral("同步同账号下所有在线主机状态"),
                  QStringLiteral("arrow-repeat"),
                  {.kind = Kind::RefreshDevices}});
}

bool matches(const CommandEntry& entry, const QString& needle) {
  return entry.title.toLower().contains(needle) || entry.subtitle.toLower().contains(needle) ||
         entry.group.toLower().contains(needle);
}

}  // namespace

QList<CommandEntry> buildCommandEntries(const CommandSources& sources, const QString& query) {
  QList<CommandEntry> entries;
  addDevices(sources, entries);
  addShortcuts(sources, entries);
  const QString needle = query.trimmed().toLower();
  if (needle.isEmpty()) return entries;
  QList<CommandEntry> kept;
  for (const CommandEntry& entry : entries) {
    if (matches(entry, needle)) kept.append(entry);
  }
  return kept;
}

}  // namespace quorvane::app
