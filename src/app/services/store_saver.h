#pragma once

#include <QEventLoop>
#include <QList>
#include <QObject>
#include <QPromise>
#include <QString>
#include <functional>
#include <memory>

#include "app/bridge/pending.h"
#include "app/services/live_state.h"
#include "app/services/remote_engine.h"
#include "app/services/state_file_format.h"

namespace quorvane::app {

class StateWriter;

/// The state file's one writer: a save pass at a time, one more for changes meanwhile; main thread.
class StoreSaver {
 public:
  /// Answers reach `context`'s thread.
  StoreSaver(RemoteEngine engine, StateWriter& writer, LiveState& live, QObject* context);

  /// Saves go to this file from now on; until then, a save does nothing.
  void setPath(const QString& path) { path_ = path; }
  /// Completes once the state as it stands now is written, or its write failed.
  Pending<void> save();
  /// While quitting: waits, within `limitMs`, until the save under way and any it calls for are
  /// written; when they are not, writes what needs no sealing.
  void finishPending(int limitMs);
  /// For the store's teardown, with no event loop left: a save still sealing is written with what
  /// needs no sealing.
  void abandon();

 private:
  void runPass();
  void write(const QList<SavedDevice>& devices, const SealedSecrets& sealed, std::function<void(bool)> done);
  /// One write that asks the engine nothing.
  void writeUnsealed();
  void finishSaving();

  RemoteEngine engine_;
  StateWriter& writer_;
  LiveState& live_;
  QObject* context_;
  QString path_;                     ///< Empty until the store has found the folder.
  QEventLoop* finishing_ = nullptr;  ///< While quitting waits for the save.
  bool saving_ = false;
  bool saveAgain_ = false;
  QList<std::shared_ptr<QPromise<void>>> waiters_;
};

}  // namespace quorvane::app
