#pragma once

#include <QtQml/qqmlregistration.h>

#include <QObject>
#include <QString>
#include <chrono>
#include <optional>

#include "app/bridge/pending.h"
#include "app/services/remote_engine.h"

namespace quorvane::app {

class AuthService;
class HostManager;
class LocalStore;

/// The desktop shell's own state while a user is signed in: the tab shown, the rail's collapse, the
/// rail's badge and host tile, the title bar's host pill, and the one shutdown when the app quits or
/// its window closes. Starts the host agent when it should start by itself. Main thread.
class ShellViewModel : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(int currentTab READ currentTab NOTIFY tabChanged)
  Q_PROPERTY(int previousTab READ previousTab NOTIFY tabChanged)
  Q_PROPERTY(bool railCollapsed READ railCollapsed NOTIFY railChanged)
  Q_PROPERTY(int deviceBadge READ deviceBadge NOTIFY changed)
  Q_PROPERTY(bool hostRunning READ hostRunning NOTIFY changed)
  Q_PROPERTY(QString hostTileText READ hostTileText NOTIFY changed)
  Q_PROPERTY(QString hostTileTooltip READ hostTileTooltip NOTIFY changed)
  Q_PROPERTY(QString hostPillText READ hostPillText NOTIFY changed)
  Q_PROPERTY(bool exiting READ exiting NOTIFY exitingChanged)

 public:
  static constexpr int kRemoteTab = 0;
  static constexpr int kDevicesTab = 1;
  static constexpr int kNetworkTab = 2;
  static constexpr int kSettingsTab = 3;
  static constexpr int kHardwareTab = 4;
  static constexpr double kWideWidth = 1200;
  static constexpr std::chrono::milliseconds kHostStopLimit{2000};
  static constexpr std::chrono::milliseconds kDisconnectLimit{1000};

  /// Uses the installed services unless they are given.
  explicit ShellViewModel(QObject* parent = nullptr);
  ShellViewModel(LocalStore& store, AuthService& auth, HostManager* hostManager, QObject* parent = nullptr);

  [[nodiscard]] int currentTab() const { return currentTab_; }
  [[nodiscard]] int previousTab() const { return previousTab_; }
  [[nodiscard]] bool railCollapsed() const { return railCollapsed_; }
  /// Account devices plus saved devices.
  [[nodiscard]] int deviceBadge() const;
  [[nodiscard]] bool hostRunning() const;
  [[nodiscard]] QString hostTileText() const;
  [[nodiscard]] QString hostTileTooltip() const;
  /// The host manager's NAT label; it claims signalling only while the agent runs and reports it.
  [[nodiscard]] QString hostPillText() const;
  [[nodiscard]] bool exiting() const { return exiting_; }

  Q_INVOKABLE void selectTab(int index);
  /// Follows the window's width until the user toggles the rail once.
  Q_INVOKABLE void syncRailForWidth(double windowWidth);
  Q_INVOKABLE void toggleRail();
  Q_INVOKABLE void toggleHost();
  Q_INVOKABLE void toggleTheme();
  /// Tells the native window the theme shown, so that its frame follows; only changes are sent,
  /// the first one included.
  Q_INVOKABLE void syncNativeWindowTheme(bool isDark);
  /// What closing the window does now: "ask", "tray" or "exit", from the stored setting.
  Q_INVOKABLE [[nodiscard]] QString closeAction() const;
  /// Stops the host agent (2 s at most) and the live session (1 s at most), failures ignored, then
  /// emits `readyToQuit`. Once per shell: a second request is answered at once.
  Q_INVOKABLE void requestExit();
  Pending<void> shutdown();

 signals:
  void tabChanged();
  void railChanged();
  void changed();
  void exitingChanged();
  void readyToQuit();

 private:
  LocalStore* store_;
  AuthService* auth_;
  HostManager* host_;
  RemoteEngine engine_;
  int currentTab_ = kRemoteTab;
  int previousTab_ = kRemoteTab;
  std::optional<bool> railManual_;
  std::optional<bool> lastDarkSynced_;
  bool railCollapsed_ = false;
  bool exiting_ = false;
  std::optional<Pending<void>> shutdown_;
};

/// Completes when `work` completes or after `limit`, whichever is first; never fails.
Pending<void> withinLimit(Pending<void> work, std::chrono::milliseconds limit, QObject* context);

}  // namespace quorvane::app
