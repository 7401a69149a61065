#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>

#include "base/serial_queue.h"

namespace quorvane::app {

/// The file work of the state store, on a thread of its own so that the event loop never waits for
/// the disk. Each answer is delivered on the thread of the `context` given, and not at all once the
/// context is gone. Tasks run in the order posted.
class StateWriter {
 public:
  struct Contents {
    enum class Kind { Missing, Read, Unreadable };
    Kind kind = Kind::Missing;
    QByteArray bytes;
  };

  StateWriter() : queue_("quorvane.state") {}

  void read(const QString& path, QObject* context, std::function<void(Contents)> done);
  /// Replaces the file whole, readable by its owner only. On failure the file stays as it was.
  void write(const QString& path, QByteArray bytes, QObject* context, std::function<void(bool written)> done);
  /// Keeps a damaged file under `asidePath`: a copy of `bytes`, or the file itself when it could not
  /// be read.
  void keepAside(const QString& path, const QString& asidePath, std::optional<QByteArray> bytes);

  /// Writes `bytes` to `path` + ".tmp", flushes it to the disk and renames it onto `path`, so a
  /// reader finds the old file or the new one and never a part. Mode 0600. False, with `path`
  /// untouched, when any step fails.
  [[nodiscard]] static bool replaceFile(const QString& path, const QByteArray& bytes);

 private:
  SerialQueue queue_;
};

}  // namespace quorvane::app
