#pragma once

#include <QtQml/qqmlregistration.h>

#include <QObject>
#include <QString>
#include <QVariantList>

namespace quorvane::app {

class AuthService;
class LocalStore;
struct AccountDevice;
struct SavedDevice;

/// The Devices tab: the account's computers and the saved devices, searched and filtered, and the
/// changes to saved devices. Keeps no device data of its own. Sessions start through
/// `connectRequested`, which the shell answers with its connect flow. Main thread.
class DevicesTabViewModel : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY changed)
  Q_PROPERTY(int filter READ filter WRITE setFilter NOTIFY changed)
  Q_PROPERTY(QVariantList accountDevices READ accountDevices NOTIFY changed)
  Q_PROPERTY(QVariantList savedDevices READ savedDevices NOTIFY changed)
  Q_PROPERTY(bool loading READ loading NOTIFY changed)

 public:
  static constexpr int kAll = 0;
  static constexpr int kOnline = 1;
  static constexpr int kLan = 2;

  /// Uses the installed services.
  explicit DevicesTabViewModel(QObject* parent = nullptr);
  DevicesTabViewModel(LocalStore& store, AuthService& auth, QObject* parent = nullptr);

  [[nodiscard]] QString query() const { return query_; }
  /// Leading and trailing blanks are dropped.
  void setQuery(const QString& query);
  [[nodiscard]] int filter() const { return filter_; }
  void setFilter(int filter);
  [[nodiscard]] bool loading() const;

  /// The account's computers shown, in the service's order, this computer never among them. Each
  /// one: deviceId, title, detail, identity, online, heroTag, capsuleTag.
  [[nodiscard]] QVariantList accountDevices() const;
  /// The saved devices shown, in store order. Each one: id, name, subtitle, favorite, isP2p,
  /// connectLabel, deviceId, password.
  [[nodiscard]] QVariantList savedDevices() const;

  [[nodiscard]] bool showsAccountDevice(const AccountDevice& device, const QString& hostCode) const;
  [[nodiscard]] bool showsSavedDevice(const SavedDevice& device) const;

  Q_INVOKABLE void refresh();
  Q_INVOKABLE void toggleFavorite(const QString& id);
  Q_INVOKABLE void removeSaved(const QString& id);
  /// A refusal, or a service out of reach, is told by `failed`; the device stays listed.
  Q_INVOKABLE void removeAccountDevice(const QString& deviceId);
  /// Adds a device by code (`existingId` empty) or changes one, and gives an empty text. When the
  /// code is blank it stores nothing and gives the text that says what is missing. A device whose
  /// code changes is stored under the id of its new code, in its place, so it meets the entry that a
  /// connection to that code keeps. A saved device keeps its password unless `passwordEdited`.
  Q_INVOKABLE QString saveDevice(const QString& existingId, const QString& name, const QString& code,
                                 const QString& password, bool passwordEdited);
  Q_INVOKABLE void connectAccountDevice(const QString& deviceId);
  Q_INVOKABLE void connectSaved(const QString& id);

 signals:
  void changed();
  void failed(const QString& message);
  /// Hand-off to the shell's connect flow.
  void connectRequested(const QString& code, const QString& name, const QString& hostIp, int hostPort,
                        bool isP2p, const QString& password);

 private:
  LocalStore* store_;
  AuthService* auth_;
  QString query_;
  int filter_ = kAll;
};

}  // namespace quorvane::app
