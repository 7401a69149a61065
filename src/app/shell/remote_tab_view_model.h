#pragma once

#include <QtQml/qqmlregistration.h>

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include "app/models/account_device.h"
#include "app/models/saved_device.h"
#include "app/models/stream_config.h"
#include "app/shell/connect_flow.h"

namespace quorvane::app {

class AuthService;
class LocalStore;

/// A device card of the Remote tab, with what it may carry of the shared-element tags.
struct RemoteDeviceCard {
  AccountDevice device;  ///< The account device, or the record a saved device is shown as.
  bool wallpaperTag = false;
  bool capsuleTag = false;
};

/// The Remote tab's connect card and device lists: the typed code and password, the quality
/// presets, the account's computers and the recent other devices, each reaching the shell's
/// connect flow with its own arguments. Everything shown is derived afresh from the services.
/// Main thread.
class RemoteTabViewModel : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(quorvane::app::ConnectFlow* flow READ flow WRITE setFlow NOTIFY flowChanged)
  Q_PROPERTY(QString initialCode READ initialCode CONSTANT)
  Q_PROPERTY(QString initialPassword READ initialPassword CONSTANT)
  Q_PROPERTY(QVariantList accountDevices READ accountDevices NOTIFY changed)
  Q_PROPERTY(QVariantList recentDevices READ recentDevices NOTIFY changed)
  Q_PROPERTY(int onlineCount READ onlineCount NOTIFY changed)
  Q_PROPERTY(int savedCount READ savedCount NOTIFY changed)
  Q_PROPERTY(bool loading READ loading NOTIFY changed)
  Q_PROPERTY(int presetIndex READ presetIndex NOTIFY changed)
  Q_PROPERTY(QString startLabel READ startLabel NOTIFY changed)

 public:
  static constexpr int kMaxRecent = 3;
  static constexpr double kSideBySideWidth = 740;
  static constexpr double kThreeColumnWidth = 860;
  static constexpr double kTwoColumnWidth = 540;
  static inline const QString kEmptyCode = QStringLiteral("请输入 9 位远程设备代码");

  /// Uses the installed services.
  explicit RemoteTabViewModel(QObject* parent = nullptr);
  RemoteTabViewModel(LocalStore& store, AuthService& auth, QObject* parent = nullptr);

  [[nodiscard]] ConnectFlow* flow() const { return flow_; }
  void setFlow(ConnectFlow* flow);
  [[nodiscard]] const QString& initialCode() const { return initialCode_; }
  [[nodiscard]] const QString& initialPassword() const { return initialPassword_; }

  /// The account's computers in delivered order, then the recent other devices, with their tags.
  [[nodiscard]] QList<RemoteDeviceCard> accountCards() const;
  [[nodiscard]] QList<RemoteDeviceCard> recentCards() const;
  [[nodiscard]] QList<SavedDevice> recentSaved() const;
  [[nodiscard]] QVariantList accountDevices() const;
  [[nodiscard]] QVariantList recentDevices() const;
  [[nodiscard]] int onlineCount() const;
  [[nodiscard]] int savedCount() const;
  [[nodiscard]] bool loading() const;
  /// 0, 1 or 2 for the preset the stored configuration matches; -1 for none.
  [[nodiscard]] int presetIndex() const;
  [[nodiscard]] QString startLabel() const;

  [[nodiscard]] static int presetFor(const StreamConfig& config);
  Q_INVOKABLE [[nodiscard]] static int columnsFor(double width);
  Q_INVOKABLE [[nodiscard]] static bool sideBySide(double width);

  Q_INVOKABLE void choosePreset(int index);
  /// The stored configuration, for the quality sheet to start from, as `StreamConfig::toMap` gives it.
  Q_INVOKABLE [[nodiscard]] QVariantMap streamConfigMap() const;
  /// Stores a configuration that the quality sheet chose, at once.
  Q_INVOKABLE void storeStreamConfig(const QVariantMap& config);
  Q_INVOKABLE void refreshDevices();
  /// The connect card's start button. Refuses an empty code; otherwise stores the fields and
  /// connects.
  Q_INVOKABLE void submitConnect(const QString& typedCode, const QString& typedPassword);
  Q_INVOKABLE void connectAccount(int index);
  Q_INVOKABLE void connectRecent(int index);

 signals:
  void changed();
  void flowChanged();
  void toast(const QString& text, bool isError);

 private:
  void connectTo(const ConnectTarget& target);
  [[nodiscard]] QList<RemoteDeviceCard> cards(bool account) const;

  LocalStore* store_;
  AuthService* auth_;
  QPointer<ConnectFlow> flow_;
  QString initialCode_;
  QString initialPassword_;
};

}  // namespace quorvane::app
