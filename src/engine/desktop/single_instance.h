#pragma once

#include <QLocalServer>
#include <QObject>
#include <QStringList>
#include <functional>
#include <memory>

namespace quorvane::engine::desktop {

/// One running app per user. A later launch hands its arguments (the links the desktop opened it
/// with) to the first over a local socket that only the user can reach, and then ends. Main thread.
class SingleInstance final : public QObject {
 public:
  using Arrival = std::function<void(const QStringList& arguments)>;

  /// `name` tells apart the sockets of different installations, such as tests.
  explicit SingleInstance(QString name = QStringLiteral("quorvane"));

  /// True when a first instance took `arguments`: this one should end.
  [[nodiscard]] bool handOver(const QStringList& arguments);
  /// Becomes the first instance. `arrival` gets what each later launch hands over. False when the
  /// socket cannot be made, or another instance serves it already; the app then runs on alone.
  bool serve(Arrival arrival);

  /// The socket's path: in the user's runtime folder, or in the temporary one with the user's id.
  [[nodiscard]] const QString& socketPath() const { return path_; }

 private:
  void receive(class QLocalSocket* peer);

  QString path_;
  Arrival arrival_;
  std::unique_ptr<QLocalServer> server_;
};

}  // namespace quorvane::engine::desktop
