#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>
#include <functional>
#include <memory>

#include "app/services/live_state.h"
#include "app/services/remote_engine.h"

namespace quorvane::app {

/// Opens the devices' sealed passwords one by one after the first screen, told in batches; main thread.
class DevicePasswordOpener {
 public:
  /// A device's password as the file held it, sealed, with the device's place in the list then.
  struct Sealed {
    qsizetype place = 0;
    QString id;
    QString raw;
  };

  /// `opened` is called on `context`'s thread, at most once every `noticeMs` while opening goes on.
  DevicePasswordOpener(RemoteEngine engine, LiveState& live, QObject* context, int noticeMs,
                       std::function<void()> opened);

  /// Opens each in turn into its device, unless a password was given to it since. One the engine
  /// cannot open stays as the file held it, since a locked key store must not cost the secret.
  void open(QList<Sealed> sealed);
  /// A device re-keyed before its opening gets its password under its new id.
  void rekey(const QString& oldId, const QString& newId);

 private:
  void take(const Sealed& entry, const std::optional<QString>& plain);

  RemoteEngine engine_;
  LiveState& live_;
  QObject* context_;
  std::function<void()> opened_;
  /// The passwords still being opened, each under its device's id now.
  std::shared_ptr<QList<Sealed>> opening_;
  QTimer notice_;
};

}  // namespace quorvane::app
