#pragma once

#include <QtQml/qqmlregistration.h>

#include <QObject>
#include <QString>

namespace quorvane::app {

class HostManager;
class LocalStore;

/// The Hardware tab: what the host agent reported about capture and encoding, the virtual display,
/// the gamepad driver and its privileges, the buttons that restart the agent so that it detects them
/// again, and the two stored virtual display commands. Keeps nothing of its own: every value is the
/// host manager's or the store's present one. Main thread.
class HardwareTabViewModel : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QString phase READ phase NOTIFY changed)
  Q_PROPERTY(QString pipelineLabel READ pipelineLabel NOTIFY changed)
  Q_PROPERTY(QString statusText READ statusText NOTIFY changed)
  Q_PROPERTY(bool vddPresent READ vddPresent NOTIFY changed)
  Q_PROPERTY(QString vddStatus READ vddStatus NOTIFY changed)
  Q_PROPERTY(bool gamepadReady READ gamepadReady NOTIFY changed)
  Q_PROPERTY(QString gamepadBadge READ gamepadBadge NOTIFY changed)
  Q_PROPERTY(QString gamepadStatus READ gamepadStatus NOTIFY changed)
  Q_PROPERTY(bool admin READ admin NOTIFY changed)
  Q_PROPERTY(QString adminBadge READ adminBadge NOTIFY changed)
  Q_PROPERTY(QString vddPlugCmd READ vddPlugCmd NOTIFY changed)
  Q_PROPERTY(QString vddUnplugCmd READ vddUnplugCmd NOTIFY changed)

 public:
  /// The page width from which the pipeline and virtual display cards stand side by side.
  static constexpr double kSideBySideWidth = 680;
  /// Overridden by the environment variable of the same name.
  static inline const QString kDriverPageSetting = QStringLiteral("QUORVANE_GAMEPAD_DRIVER_URL");
  static inline const QString kDefaultDriverPage =
      QStringLiteral("https://github.com/nefarius/ViGEmBus/releases");

  /// Uses the installed services.
  explicit HardwareTabViewModel(QObject* parent = nullptr);
  HardwareTabViewModel(LocalStore& store, HostManager* hostManager, QObject* parent = nullptr);

  /// "starting" while the agent starts, "running", "failed" after a start that failed, a missing
  /// agent or an agent that ended with an error, else "stopped".
  [[nodiscard]] QString phase() const;
  [[nodiscard]] QString pipelineLabel() const;
  [[nodiscard]] QString statusText() const;
  [[nodiscard]] bool vddPresent() const;
  [[nodiscard]] QString vddStatus() const;
  [[nodiscard]] bool gamepadReady() const;
  [[nodiscard]] QString gamepadBadge() const;
  [[nodiscard]] QString gamepadStatus() const;
  [[nodiscard]] bool admin() const;
  [[nodiscard]] QString adminBadge() const;
  [[nodiscard]] QString vddPlugCmd() const;
  [[nodiscard]] QString vddUnplugCmd() const;
  /// The driver's download page: the setting, else the default.
  [[nodiscard]] static QString driverPage();
  /// Whether a page of that content width shows the pipeline and virtual display cards side by side.
  Q_INVOKABLE [[nodiscard]] static bool sideBySide(double width);

  /// Restarts the agent, or starts it when it is not running; not awaited.
  Q_INVOKABLE void restart();
  /// Stores both commands trimmed, then restarts the agent only when it runs.
  Q_INVOKABLE void saveVddCommands(const QString& plug, const QString& unplug);
  /// Puts the driver's download page on the clipboard and tells so by `toast`.
  Q_INVOKABLE void copyDriverPage();

 signals:
  void changed();
  void toast(const QString& message, bool isError);

 private:
  LocalStore* store_;
  HostManager* host_;
};

}  // namespace quorvane::app
