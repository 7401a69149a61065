#pragma once

#include <QtQml/qqmlregistration.h>

#include <QObject>
#include <QString>

namespace quorvane::app {

class HostManager;
class LocalStore;

/// The Settings tab: the theme choice, the host agent's port and auto start, and what closing the
/// main window does, all kept in the store. Main thread.
class SettingsViewModel : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(int themeIndex READ themeIndex NOTIFY changed)
  Q_PROPERTY(int hostUdpPort READ hostUdpPort NOTIFY changed)
  Q_PROPERTY(bool hostAutoStart READ hostAutoStart NOTIFY changed)
  Q_PROPERTY(int closeIndex READ closeIndex NOTIFY changed)
  Q_PROPERTY(QString closeCaption READ closeCaption NOTIFY changed)

 public:
  static constexpr int kDefaultPort = 23800;

  explicit SettingsViewModel(QObject* parent = nullptr);
  SettingsViewModel(LocalStore& store, HostManager* hostManager, QObject* parent = nullptr);

  /// The typed port as an integer (decimal with an optional sign, or hexadecimal after "0x"), or
  /// the default when it is none. Not yet clamped.
  [[nodiscard]] static int parsePort(const QString& typed);

  [[nodiscard]] int themeIndex() const;
  [[nodiscard]] int hostUdpPort() const;
  [[nodiscard]] bool hostAutoStart() const;
  [[nodiscard]] int closeIndex() const;
  [[nodiscard]] QString closeCaption() const;

  Q_INVOKABLE void setThemeIndex(int index);
  Q_INVOKABLE void setHostAutoStart(bool wanted);
  Q_INVOKABLE void setCloseIndex(int index);
  /// Stores the port and restarts a running agent so that it listens there.
  Q_INVOKABLE void savePort(const QString& typed);

 signals:
  void changed();

 private:
  LocalStore* store_;
  HostManager* host_;
};

}  // namespace quorvane::app
