#include "app/services/host_agent_process.h"

#include <QTimer>

namespace quorvane::app {

HostAgentProcess::HostAgentProcess(QObject* parent)
    : QObject(parent), process_(std::make_unique<QProcess>()) {
  process_->setProcessChannelMode(QProcess::SeparateChannels);
  connect(process_.get(), &QProcess::readyReadStandardOutput, this,
          [this] { readFrom(QProcess::StandardOutput, pendingOutput_); });
  connect(process_.get(), &QProcess::readyReadStandardError, this,
          [this] { readFrom(QProcess::StandardError, pendingErrors_); });
  connect(process_.get(), &QProcess::started, this, [this] {
    // The agent reads its secrets to the end, so they travel nowhere but through this pipe.
    if (!stopping()) process_->write(std::exchange(secrets_, {}));
    process_->closeWriteChannel();
    if (!stopping()) emit started(process_->processId());
  });
  connect(process_.get(), &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
    if (error == QProcess::FailedToStart && !stopping()) emit failedToStart(process_->errorString());
  });
  connect(process_.get(), &QProcess::finished, this, [this](int code) {
    flush(pendingOutput_);
    flush(pendingErrors_);
    if (!stopping()) emit exited(code);
  });
}

HostAgentProcess::~HostAgentProcess() {
  // A process that ends from here on would hand its last output and its exit to members already gone.
  process_->disconnect(this);
  if (process_->state() != QProcess::NotRunning) {
    // Killed, it goes within milliseconds, and QProcess waits for that as it goes in any case.
    process_->kill();
    process_->waitForFinished();
  }
  finishStop();
}

void HostAgentProcess::start(const Launch& launch) {
  secrets_ = launch.secrets;
  process_->setProgram(launch.program);
  process_->setArguments(launch.arguments);
  process_->setWorkingDirectory(launch.workingFolder);
  process_->start(QIODevice::ReadWrite);
}

Pending<void> HostAgentProcess::stop() {
  if (stopped_) return stopped_->future();
  stopped_.emplace();
  stopped_->start();
  if (process_->state() == QProcess::NotRunning) {
    finishStop();
    deleteLater();
    return stopped_->future();
  }
  connect(process_.get(), &QProcess::finished, this, [this] {
    finishStop();
    deleteLater();
  });
  connect(process_.get(), &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
    if (error != QProcess::FailedToStart) return;
    finishStop();
    deleteLater();
  });
  QTimer::singleShot(kStopGrace, this, [this] {
    if (process_->state() != QProcess::NotRunning) process_->kill();
    finishStop();
  });
  process_->terminate();
  return stopped_->future();
}

void HostAgentProcess::finishStop() {
  // Finishing a promise again would run again what follows it.
  if (stopped_ && !stopped_->future().isFinished()) stopped_->finish();
}

void HostAgentProcess::readFrom(QProcess::ProcessChannel channel, QByteArray& pending) {
  process_->setReadChannel(channel);
  pending += process_->readAll();
  qsizetype start = 0;
  for (qsizetype i = 0; i < pending.size(); ++i) {
    if (pending[i] != '\n' && pending[i] != '\r') continue;
    // A CR LF leaves an empty line between the two, which the reader drops like any blank line.
    if (!stopping()) emit lineRead(QString::fromUtf8(pending.mid(start, i - start)));
    start = i + 1;
  }
  pending.remove(0, start);
}

void HostAgentProcess::flush(QByteArray& pending) {
  if (!pending.isEmpty() && !stopping()) emit lineRead(QString::fromUtf8(pending));
  pending.clear();
}

}  // namespace quorvane::app
