#pragma once

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <functional>
#include <optional>

#include "app/bridge/pending.h"
#include "app/services/host_log_ring.h"
#include "app/services/host_output.h"

namespace quorvane::app {

class AuthService;
class CornerHudService;
class HostAgentProcess;
class LocalStore;

/// Where the host agent manager finds the agent and what it tells it; empty means the default.
struct HostManagerOptions {
  QString agentFolder;                ///< Where the agent is looked for; the app's own folder when empty.
  QString serviceHost;                ///< For `--stun`; from the settings when empty.
  QString signalingUrl;               ///< For `--signal`; from the settings when empty.
  CornerHudService* cards = nullptr;  ///< The process's own when none.
};

/// Runs this computer's host agent as a child process, so that other devices can control it: hands it
/// its identity on the command line and its secrets on standard input only, turns its output lines into
/// the fields that the desktop shell shows, keeps its newest lines and stops it again, also whenever
/// the account session ends. One per process. Main thread; nothing here blocks it.
class HostManager : public QObject {
  Q_OBJECT
  Q_PROPERTY(bool isRunning READ isRunning NOTIFY changed)
  Q_PROPERTY(bool isStarting READ isStarting NOTIFY changed)
  Q_PROPERTY(bool runningAsAdmin READ runningAsAdmin NOTIFY changed)
  Q_PROPERTY(bool vddActive READ vddActive NOTIFY changed)
  Q_PROPERTY(bool gamepadDriverReady READ gamepadDriverReady NOTIFY changed)
  Q_PROPERTY(bool signalingOnline READ signalingOnline NOTIFY changed)
  Q_PROPERTY(int activeUdpPort READ activeUdpPort NOTIFY changed)
  Q_PROPERTY(QString localIp READ localIp NOTIFY changed)
  Q_PROPERTY(QString natLabel READ natLabel NOTIFY changed)
  Q_PROPERTY(QString pipelineLabel READ pipelineLabel NOTIFY changed)
  Q_PROPERTY(QString statusText READ statusText NOTIFY changed)
  Q_PROPERTY(QString executablePath READ executablePath NOTIFY changed)

 public:
  static inline const QString kAgentName = QStringLiteral("quorvane-host-mac");

  using Options = HostManagerOptions;

  HostManager(LocalStore& store, AuthService& auth, Options options = {}, QObject* parent = nullptr);
  ~HostManager() override;

  /// The local address, the agent's path, then a start when the host should start by itself.
  Pending<void> init();
  /// Does nothing while the agent runs or starts. Completes once it runs or failed to.
  Pending<void> startHost();
  /// Always ends with "已暂停共享", also for a start still under way.
  Pending<void> stopHost();
  Pending<void> restartHost();
  Pending<void> refreshLocalIp();
  /// The account service whose token the next start hands over.
  void attachAuth(AuthService& auth);

  /// The newest sequence number and the lines numbered above `seq`, oldest first.
  [[nodiscard]] std::pair<qint64, QStringList> readLogsSince(qint64 seq) const { return logs_.since(seq); }
  [[nodiscard]] const HostLogRing& logs() const { return logs_; }
  [[nodiscard]] qint64 logSeq() const { return logs_.seq(); }

  /// "512 B", "1.5 KB", "2.0 MB", "1.25 GB".
  [[nodiscard]] static QString formatFileSize(qint64 bytes);

  /// Told "host_disconnect" or "host_timeout" when a viewer's session with the agent ends.
  std::function<void(const QString& reason)> onHostEvent;

  [[nodiscard]] bool isRunning() const { return isRunning_; }
  [[nodiscard]] bool isStarting() const { return isStarting_; }
  [[nodiscard]] bool runningAsAdmin() const { return readings_.runningAsAdmin; }
  [[nodiscard]] bool vddActive() const { return readings_.vddActive; }
  [[nodiscard]] bool gamepadDriverReady() const { return readings_.gamepadDriverReady; }
  [[nodiscard]] bool signalingOnline() const { return readings_.signalingOnline; }
  [[nodiscard]] int activeUdpPort() const { return readings_.activeUdpPort; }
  [[nodiscard]] const QString& localIp() const { return localIp_; }
  [[nodiscard]] const QString& natLabel() const { return readings_.natLabel; }
  [[nodiscard]] const QString& pipelineLabel() const { return readings_.pipelineLabel; }
  [[nodiscard]] const QString& statusText() const { return readings_.statusText; }
  [[nodiscard]] const QString& executablePath() const { return executablePath_; }
  /// The running agent's process id, or nothing.
  [[nodiscard]] std::optional<qint64> agentPid() const;

 signals:
  void changed();

 private:
  void locateHostExecutable();
  [[nodiscard]] QStringList agentArguments();
  void onStarted(HostAgentProcess* process, qint64 pid);
  void onStartFailed(HostAgentProcess* process, const QString& error);
  void onExited(HostAgentProcess* process, int code);
  void onHostLine(const QString& line);
  void handleHudEvent(const QString& text);
  void onAccountChanged();
  void appendLog(const QString& line) { logs_.append(line); }
  void finishStart();

  LocalStore& store_;
  QPointer<AuthService> auth_;
  QMetaObject::Connection authConnection_;
  Options options_;
  CornerHudService* cards_;
  QPointer<HostAgentProcess> process_;
  std::shared_ptr<QPromise<void>> starting_;
  bool isRunning_ = false;
  bool isStarting_ = false;
  HostReadings readings_;
  QString localIp_ = QStringLiteral("127.0.0.1");
  QString executablePath_;
  HostLogRing logs_;
};

}  // namespace quorvane::app
