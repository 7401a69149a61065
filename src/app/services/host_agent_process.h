#pragma once

#include <QByteArray>
#include <QObject>
#include <QProcess>
#include <QStringList>
#include <chrono>
#include <memory>
#include <optional>

#include "app/bridge/pending.h"

namespace quorvane::app {

/// One run of the host agent as a child process: it hands the agent its secrets on standard input,
/// splits both of its output streams into lines and stops it. Used from the user interface's event
/// loop, which it blocks only when it goes with the agent still there: for the few milliseconds that
/// a killed agent takes to go.
class HostAgentProcess : public QObject {
  Q_OBJECT

 public:
  /// How long an agent may take to go after SIGTERM before it is killed.
  static constexpr std::chrono::milliseconds kStopGrace{800};

  struct Launch {
    QString program;
    QStringList arguments;
    QString workingFolder;
    QByteArray secrets;  ///< All of its standard input, which is then closed.
  };

  explicit HostAgentProcess(QObject* parent = nullptr);
  ~HostAgentProcess() override;

  /// Either `started` or `failedToStart` follows.
  void start(const Launch& launch);
  /// SIGTERM, then SIGKILL when it is still there after `kStopGrace`. Completes once it went or was
  /// killed, or once this object has gone, which kills it; nothing more is signalled. The object deletes
  /// itself when the process is gone. Asked again, it gives the same completion.
  Pending<void> stop();

  [[nodiscard]] qint64 pid() const { return process_->processId(); }

 signals:
  void started(qint64 pid);
  void failedToStart(const QString& error);
  void lineRead(const QString& line);
  void exited(int code);

 private:
  void readFrom(QProcess::ProcessChannel channel, QByteArray& pending);
  void flush(QByteArray& pending);
  void finishStop();
  [[nodiscard]] bool stopping() const { return stopped_.has_value(); }

  std::unique_ptr<QProcess> process_;
  QByteArray secrets_;
  QByteArray pendingOutput_;
  QByteArray pendingErrors_;
  /// Made by the first stop, after which nothing more is signalled, and finished by the exit, the kill
  /// at the end of the grace or the end of this object, whichever comes first.
  std::optional<QPromise<void>> stopped_;
};

}  // namespace quorvane::app
