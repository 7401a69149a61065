#pragma once

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>

#include "app/services/device_password_opener.h"
#include "app/services/live_state.h"
#include "app/services/remote_engine.h"

namespace quorvane::app {

class StateWriter;

/// Fills the store from its state file at start and opens the three named secrets; main thread.
class StoreLoader {
 public:
  using Clock = std::function<QDateTime()>;

  /// How loading ended. The devices' sealed passwords are left to open after the first screen.
  struct Loaded {
    bool applied = false;      ///< The file held an object whose every number key held a number.
    bool needsResave = false;  ///< A secret stood in the file in plain text.
    QList<DevicePasswordOpener::Sealed> sealedPasswords;
  };

  /// Answers reach `context`'s thread; `clock` names a damaged file kept aside.
  StoreLoader(RemoteEngine engine, StateWriter& writer, LiveState& live, const Clock& clock,
              QObject* context);

  /// Reads the file at `path` into the live state, which it replaces whole once the file held an
  /// object, then calls `done`. A damaged file is kept aside and leaves the state as it is; a
  /// "forceRelay" read is pushed to the engine at once.
  void load(const QString& path, std::function<void(Loaded)> done);

 private:
  struct Loading;

  void openNamedSecrets(const std::shared_ptr<Loading>& loading);

  RemoteEngine engine_;
  StateWriter& writer_;
  LiveState& live_;
  const Clock& clock_;
  QObject* context_;
};

}  // namespace quorvane::app
