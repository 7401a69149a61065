#pragma once

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QPointF>
#include <QPromise>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include "app/bridge/pending.h"
#include "app/models/saved_device.h"
#include "app/models/stream_config.h"
#include "app/services/device_password_opener.h"
#include "app/services/live_state.h"
#include "app/services/remote_engine.h"
#include "app/services/store_loader.h"
#include "app/services/store_saver.h"
#include "app/services/store_state.h"

namespace quorvane::app {

/// "system", "light" or "dark".
[[nodiscard]] QString nameOf(ThemeMode mode);

/// The fields that `LocalStore::updateHostSettings` may set; an empty one stays.
struct HostSettingsChanges {
  std::optional<bool> hostAutoStart;
  std::optional<int> hostUdpPort;  ///< Clamped to 1024..65535.
  std::optional<QString> vddPlugCmd;
  std::optional<QString> vddUnplugCmd;
};

class StateWriter;

/// Everything the app remembers between runs, kept in "quorvane_state.json" in the app files folder.
/// Filled once by `init`, written back whole after every change by one writer; secrets are sealed
/// through the engine and never stand in the file in plain text. Emits `changed` after every change.
/// Loading, the opening of device passwords after it and saving are its collaborators' work.
/// Main thread; lives for the whole process.
class LocalStore : public QObject {
  Q_OBJECT

 public:
  /// Today's local date and time; the wall clock unless a test gives another.
  using Clock = std::function<QDateTime()>;

  static constexpr int kMaxRecentDevices = 20;
  static constexpr int kMaxDismissedNotices = 32;
  static constexpr int kMaxPopupSeenDates = 64;
  static constexpr int kTermsVersion = 2;

  /// The longest that quitting waits for a save still sealing.
  static constexpr int kFinishSaveLimitMs = 10'000;
  /// The shortest time between two notices of passwords opened after loading.
  static constexpr int kOpenedNoticeMs = 250;

  explicit LocalStore(RemoteEngine engine, Clock clock = {}, QObject* parent = nullptr);
  /// Waits for nothing: a save still sealing is replaced by one that seals nothing.
  ~LocalStore() override;

  /// Loads the state file; completes when loading and any re-save are done. Never fails.
  Pending<void> init();

  [[nodiscard]] ThemeMode themeMode() const;
  [[nodiscard]] bool useP2pMode() const;
  [[nodiscard]] QString lanIp() const;
  [[nodiscard]] int lanPort() const;
  [[nodiscard]] QString lastDeviceId() const;
  [[nodiscard]] QString lastPassword() const;
  [[nodiscard]] QString authToken() const;
  [[nodiscard]] QString authPhone() const;
  [[nodiscard]] QString authNickname() const;
  [[nodiscard]] int acceptedTermsVersion() const;
  [[nodiscard]] QStringList dismissedNotices() const;
  /// Notice id to the date key ("2026-03-07") of its last showing, in the map's order.
  [[nodiscard]] QList<std::pair<QString, QString>> popupSeenDates() const;
  [[nodiscard]] QString dismissedUpdateVersion() const;
  [[nodiscard]] ControlMode defaultControlMode() const;
  [[nodiscard]] double touchpadSensitivity() const;
  [[nodiscard]] bool showLocalCursor() const;
  [[nodiscard]] bool forceRelay() const;
  [[nodiscard]] QPointF virtualMouseLeftPos() const;
  [[nodiscard]] QPointF virtualMouseRightPos() const;
  /// The stored code when it has exactly 9 characters; otherwise 9 new random digits, kept without
  /// notifying or saving.
  [[nodiscard]] QString hostDeviceId();
  /// The stored password when it has at least 6 characters; otherwise 6 new random digits, kept
  /// without notifying or saving.
  [[nodiscard]] QString hostPassword();
  [[nodiscard]] int hostUdpPort() const;
  [[nodiscard]] bool hostAutoStart() const;
  /// "ask", "tray" or "exit".
  [[nodiscard]] QString closeBehavior() const;
  [[nodiscard]] QString vddPlugCmd() const;
  [[nodiscard]] QString vddUnplugCmd() const;
  [[nodiscard]] StreamConfig streamConfig() const;
  /// A copy, in stored order.
  [[nodiscard]] QList<SavedDevice> devices() const;
  [[nodiscard]] bool isNoticeDismissed(const QString& id) const;
  [[nodiscard]] bool isPopupSeenToday(const QString& id) const;

  /// Remembers a connection the user opens: creates or refreshes the entry of that code or
  /// address, newest first, at most 20 kept. A saved entry keeps its password when `password` is
  /// empty, and its name when `name` is empty or the shell's placeholder.
  void recordConnection(const QString& name, const QString& deviceCode, const QString& hostIp, int hostPort,
                        bool isP2p, const QString& password);
  /// Replaces the first device with the same id in place, else inserts the device first.
  void upsertDevice(const SavedDevice& device);
  /// Puts `device` in the place of the entry `oldId`, under its own id, and drops any other entry
  /// that already held that id; inserts it first when `oldId` is not saved.
  void rekeyDevice(const QString& oldId, const SavedDevice& device);
  /// Removes every device with that id.
  void removeDevice(const QString& id);
  void toggleFavorite(const QString& id);
  void setThemeMode(ThemeMode mode);
  /// Three empty texts sign out.
  void setAuthSession(const QString& token, const QString& phone, const QString& nickname);
  /// Accepts the current terms; completes once the state file holds it. Never fails.
  Pending<void> acceptTerms();
  void markPopupSeenToday(const QString& id);
  void markNoticeDismissed(const QString& id);
  void setDismissedUpdateVersion(const QString& version);
  void updateHostSettings(const HostSettingsChanges& changes);
  void updateNetworkSettings(const QString& deviceCode, const QString& password);
  void setUseP2pMode();
  void setStreamConfig(const StreamConfig& config);
  /// Six new random digits as the host password; returns them.
  QString refreshHostPassword();
  /// "tray" and "exit" are kept; anything else becomes "ask".
  void setCloseBehavior(const QString& behavior);

 signals:
  void changed();

 private:
  void finishLoading(const StoreLoader::Loaded& loaded, const std::shared_ptr<QPromise<void>>& done);
  void notifyAndSave();
  Pending<void> save();
  void setDevicePasswordSlot(const SavedDevice& device);
  [[nodiscard]] QString todayKey() const;

  RemoteEngine engine_;
  Clock clock_;
  std::unique_ptr<StateWriter> writer_;
  LiveState live_;
  StoreLoader loader_;
  DevicePasswordOpener opener_;
  StoreSaver saver_;
};

}  // namespace quorvane::app
