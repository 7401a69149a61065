#include "app/services/host_manager.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QNetworkInterface>
#include <QSysInfo>
#include <QTimer>
#include <QUrl>
#include <cmath>

#include "app/services/auth_service.h"
#include "app/services/corner_hud_service.h"
#include "app/services/host_agent_process.h"
#include "app/services/json_values.h"
#include "app/services/local_store.h"
#include "app/services/service_address.h"

namespace quorvane::app {
namespace {

constexpr auto kRestartPause = std::chrono::milliseconds(220);
constexpr auto kDeviceRefreshDelay = std::chrono::milliseconds(700);
constexpr int kHudCardDismissMs = 6000;

/// Virtual, container and tunnel interfaces, whose addresses no other computer reaches.
bool isVirtualInterface(const QString& name) {
  static const QStringList kWords = {
      QStringLiteral("virtual"),  QStringLiteral("vethernet"), QStringLiteral("docker"),
      QStringLiteral("vmware"),   QStringLiteral("vbox"),      QStringLiteral("clash"),
      QStringLiteral("mihomo"),   QStringLiteral("meta"),      QStringLiteral("wintun"),
      QStringLiteral("sing-box"), QStringLiteral("tun")};
  const QString lower = name.toLower();
  return std::ranges::any_of(kWords, [&](const QString& word) { return lower.contains(word); });
}

bool isUsableAddress(const QHostAddress& address) {
  const QString text = address.toString();
  return !address.isLoopback() && !text.startsWith(u"169.254.") && !text.startsWith(u"198.18.") &&
         !text.startsWith(u"198.19.");
}

/// Loopback interfaces and link-local addresses left out, as the system's default listing does.
QList<QHostAddress> addressesOf(const QNetworkInterface& interface) {
  QList<QHostAddress> addresses;
  if (interface.flags().testFlag(QNetworkInterface::IsLoopBack)) return addresses;
  for (const QNetworkAddressEntry& entry : interface.addressEntries()) {
    if (!entry.ip().isLinkLocal() && !entry.ip().isLoopback()) addresses.append(entry.ip());
  }
  return addresses;
}

}  // namespace

HostManager::HostManager(LocalStore& store, AuthService& auth, Options options, QObject* parent)
    : QObject(parent),
      store_(store),
      options_(std::move(options)),
      cards_(options_.cards != nullptr ? options_.cards : &CornerHudService::instance()) {
  const ServiceAddress address = ServiceAddress::fromSettings();
  if (options_.signalingUrl.isEmpty()) options_.signalingUrl = address.signalingUrl;
  if (options_.serviceHost.isEmpty()) options_.serviceHost = QUrl(address.baseUrl).host();
  if (options_.agentFolder.isEmpty()) options_.agentFolder = QCoreApplication::applicationDirPath();
  attachAuth(auth);
}

HostManager::~HostManager() {
  if (process_) process_->stop();
}

void HostManager::attachAuth(AuthService& auth) {
  if (auth_ == &auth) return;
  disconnect(authConnection_);
  auth_ = &auth;
  authConnection_ = connect(&auth, &AuthService::changed, this, &HostManager::onAccountChanged);
}

void HostManager::onAccountChanged() {
  // Signed out, or the session expired: nobody may reach this computer through that account any more.
  if (auth_ && !auth_->isLoggedIn() && (isRunning_ || isStarting_)) stopHost();
}

Pending<void> HostManager::init() {
  return refreshLocalIp()
      .then(this,
            [this] {
              locateHostExecutable();
              emit changed();
              if (store_.hostAutoStart() && auth_ && auth_->isLoggedIn()) return startHost();
              return readyPending();
            })
      .unwrap();
}

void HostManager::locateHostExecutable() {
  // Only beside the app: a program in whatever folder the app was started from would be handed the
  // secrets.
  const QString folder = options_.agentFolder;
  const QStringList candidates = {folder + u'/' + kAgentName,
                                  folder + u'/' + kAgentName + QStringLiteral("-arm64")};
  const auto found =
      std::ranges::find_if(candidates, [](const QString& path) { return QFileInfo(path).isFile(); });
  executablePath_ = found != candidates.end() ? *found : candidates.front();
}

QStringList HostManager::agentArguments() {
  QStringList arguments = {
      QStringLiteral("--port"),         QString::number(store_.hostUdpPort()),
      QStringLiteral("--id"),           store_.hostDeviceId(),
      QStringLiteral("--stun"),         options_.serviceHost,
      QStringLiteral("--signal"),       options_.signalingUrl,
      QStringLiteral("--parent-pid"),   QString::number(QCoreApplication::applicationPid()),
      QStringLiteral("--stdin-secrets")};
  const QString name = QSysInfo::machineHostName().trimmed();
  if (!name.isEmpty()) arguments << QStringLiteral("--name") << name;
  return arguments;
}

Pending<void> HostManager::startHost() {
  if (isRunning_ || isStarting_) return starting_ ? starting_->future() : readyPending();
  locateHostExecutable();
  if (!QFileInfo(executablePath_).isFile()) {
    readings_.statusText = QStringLiteral("未找到 quorvane-host-mac（仅主控可用）");
    appendLog(QStringLiteral("[Host] Executable not found at ") + executablePath_);
    emit changed();
    return readyPending();
  }
  isStarting_ = true;
  readings_.statusText = QStringLiteral("正在启动被控引擎...");
  emit changed();

  QByteArray secrets = "password=" + store_.hostPassword().toUtf8() + '\n';
  const QString token = auth_ ? auth_->token() : QString();
  if (!token.isEmpty()) secrets += "auth_token=" + token.toUtf8() + '\n';

  auto* process = new HostAgentProcess(this);
  process_ = process;
  starting_ = std::make_shared<QPromise<void>>();
  starting_->start();
  Pending<void> started = starting_->future();
  connect(process, &HostAgentProcess::started, this,
          [this, process](qint64 pid) { onStarted(process, pid); });
  connect(process, &HostAgentProcess::failedToStart, this,
          [this, process](const QString& error) { onStartFailed(process, error); });
  connect(process, &HostAgentProcess::exited, this, [this, process](int code) { onExited(process, code); });
  connect(process, &HostAgentProcess::lineRead, this, &HostManager::onHostLine);
  process->start({.program = executablePath_,
                  .arguments = agentArguments(),
                  .workingFolder = QFileInfo(executablePath_).absolutePath(),
                  .secrets = secrets});
  return started;
}

void HostManager::finishStart() {
  if (const auto promise = std::exchange(starting_, nullptr)) promise->finish();
}

void HostManager::onStarted(HostAgentProcess* process, qint64 pid) {
  if (process != process_) return;
  const int port = store_.hostUdpPort();
  isRunning_ = true;
  isStarting_ = false;
  readings_.signalingOnline = false;
  readings_.vddActive = false;
  readings_.gamepadDriverReady = false;
  readings_.activeUdpPort = port;
  readings_.statusText = runningStatus(port);
  appendLog(
      QStringLiteral("[Host] Started PID=%1 (ID=%2, Port=%3)").arg(pid).arg(store_.hostDeviceId()).arg(port));
  emit changed();
  finishStart();
}

void HostManager::onStartFailed(HostAgentProcess* process, const QString& error) {
  if (process != process_) return;
  process_ = nullptr;
  process->deleteLater();
  isRunning_ = false;
  isStarting_ = false;
  readings_.statusText = QStringLiteral("启动失败: ") + error;
  appendLog(QStringLiteral("[Host] Start error: ") + error);
  emit changed();
  finishStart();
}

void HostManager::onExited(HostAgentProcess* process, int code) {
  if (process != process_) return;
  process_ = nullptr;
  process->deleteLater();
  isRunning_ = false;
  isStarting_ = false;
  readings_.statusText = QStringLiteral("已停止 (exit %1)").arg(code);
  appendLog(QStringLiteral("[Host] Process exited with code %1").arg(code));
  emit changed();
  finishStart();
}

Pending<void> HostManager::stopHost() {
  HostAgentProcess* process = std::exchange(process_, nullptr);
  Pending<void> stopped = process != nullptr ? process->stop() : readyPending();
  isRunning_ = false;
  isStarting_ = false;
  readings_.signalingOnline = false;
  readings_.statusText = QStringLiteral("已暂停共享");
  appendLog(QStringLiteral("[Host] Stopped by user"));
  emit changed();
  finishStart();
  return stopped;
}

Pending<void> HostManager::restartHost() {
  return stopHost()
      .then(this,
            [this] {
              auto paused = std::make_shared<QPromise<void>>();
              paused->start();
              QTimer::singleShot(kRestartPause, this, [paused] { paused->finish(); });
              return paused->future();
            })
      .unwrap()
      .then(this, [this] { return startHost(); })
      .unwrap();
}

std::optional<qint64> HostManager::agentPid() const {
  if (!process_ || !isRunning_) return std::nullopt;
  return process_->pid();
}

Pending<void> HostManager::refreshLocalIp() {
  const QList<QNetworkInterface> interfaces = QNetworkInterface::allInterfaces();
  std::optional<QString> chosen;
  for (const QNetworkInterface& interface : interfaces) {
    if (isVirtualInterface(interface.name())) continue;
    for (const QHostAddress& address : addressesOf(interface)) {
      if (isUsableAddress(address)) {
        chosen = address.toString();
        break;
      }
    }
    if (chosen) break;
  }
  for (const QNetworkInterface& interface : interfaces) {
    if (chosen) break;
    if (const auto addresses = addressesOf(interface); !addresses.isEmpty())
      chosen = addresses.front().toString();
  }
  if (chosen) {
    localIp_ = *chosen;
    emit changed();
  }
  return readyPending();
}

void HostManager::onHostLine(const QString& text) {
  const QString line = text.trimmed();
  if (line.isEmpty()) return;
  appendLog(line);
  const HostLineEffects effects = readHostLine(line, readings_);
  if (effects.hudEvent) {
    handleHudEvent(*effects.hudEvent);
    return;
  }
  if (effects.signalingConnected) {
    QTimer::singleShot(kDeviceRefreshDelay, this, [this] {
      if (auth_) auth_->refreshAccountDevices();
    });
  }
  if (effects.hostEvent && onHostEvent) onHostEvent(*effects.hostEvent);
  emit changed();
}

void HostManager::handleHudEvent(const QString& text) {
  const Json event = Json::parse(text.toStdString(), nullptr, false);
  if (!event.is_object()) return;
  const auto received = jsonCount(event, "received");
  const auto total = jsonCount(event, "total");
  if (!received || !total) return;
  const QString type = jsonText(event, "type");
  const QString id = QStringLiteral("host_") + jsonText(event, "id", QStringLiteral("incoming"));
  const QString name = jsonText(event, "name", QStringLiteral("文件"));
  const QString path = jsonText(event, "path");
  if (type == u"file_recv_progress") {
    const double progress = *total >= 1 ? std::clamp(static_cast<double>(*received) / *total, 0.0, 1.0) : 0.0;
    const QString subtitle = *total >= 1 ? QStringLiteral("%1% · %2 / %3")
                                               .arg(std::lround(progress * 100))
                                               .arg(formatFileSize(*received), formatFileSize(*total))
                                         : formatFileSize(*received);
    cards_->showTransferProgress(subtitle, QStringLiteral("正在接收 ") + name, id, progress);
  } else if (type == u"file_recv_done") {
    cards_->showTransferDone(path.isEmpty() ? formatFileSize(*received) : path,
                             QStringLiteral("已接收文件：") + name, id, path, kHudCardDismissMs);
  } else if (type == u"file_recv_error") {
    const QString error = jsonText(event, "error");
    cards_->showOrUpdate({.id = QStringLiteral("transfer_") + id,
                          .category = QStringLiteral("approval"),
                          .title = QStringLiteral("接收文件失败：") + name,
                          .subtitle = error.isEmpty() ? QStringLiteral("写入磁盘失败") : error,
                          .progress = std::nullopt,
                          .autoDismissMs = kHudCardDismissMs,
                          .collapsible = false,
                          .actions = {}});
  }
}

QString HostManager::formatFileSize(qint64 bytes) {
  constexpr double kKibi = 1024;
  constexpr double kMebi = 1048576;
  constexpr double kGibi = 1073741824;
  if (bytes < kKibi) return QStringLiteral("%1 B").arg(bytes);
  if (bytes < kMebi) return QStringLiteral("%1 KB").arg(bytes / kKibi, 0, 'f', 1);
  if (bytes >= kGibi) return QStringLiteral("%1 GB").arg(bytes / kGibi, 0, 'f', 2);
  return QStringLiteral("%1 MB").arg(bytes / kMebi, 0, 'f', 1);
}

}  // namespace quorvane::app
