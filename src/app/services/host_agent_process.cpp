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
    if (!stopping_) process_->write(std::exchange(secrets_, {}));
    process_->closeWriteChannel();
    if (!stopping_) emit started(process_->processId());
  });
  connect(process_.get(), &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
    if (error == QProcess::FailedToStart && !stopping_) emit failedToStart(process_->errorString());
  });
  connect(process_.get(), &QProcess::finished, this, [this](int code) {
    flush(pendingOutput_);
    flush(pendingErrors_);
    if (!stopping_) emit exited(code);
  });
}

HostAgentProcess::~HostAgentProcess() {
  // Never wait here: a process that is still there is killed, and the system reaps it.
  if (process_->state() != QProcess::NotRunning) {
    process_->kill();
    process_->waitForFinished(0);
  }
}

void HostAgentProcess::start(const Launch& launch) {
  secrets_ = launch.secrets;
  process_->setProgram(launch.program);
  process_->setArguments(launch.arguments);
  process_->setWorkingDirectory(launch.workingFolder);
  process_->start(QIODevice::ReadWrite);
}

Pending<void> HostAgentProcess::stop() {
  stopping_ = true;
  auto promise = std::make_shared<QPromise<void>>();
  promise->start();
  Pending<void> done = promise->future();
  if (process_->state() == QProcess::NotRunning) {
    promise->finish();
    deleteLater();
    return done;
  }
  const auto finish = [promise, finished = std::make_shared<bool>(false)] {
    if (std::exchange(*finished, true)) return;
    promise->finish();
  };
  connect(process_.get(), &QProcess::finished, this, [this, finish] {
    finish();
    deleteLater();
  });
  connect(process_.get(), &QProcess::errorOccurred, this, [this, finish](QProcess::ProcessError error) {
    if (error != QProcess::FailedToStart) return;
    finish();
    deleteLater();
  });
  QTimer::singleShot(kStopGrace, this, [this, finish] {
    if (process_->state() != QProcess::NotRunning) process_->kill();
    finish();
  });
  process_->terminate();
  return done;
}

void HostAgentProcess::readFrom(QProcess::ProcessChannel channel, QByteArray& pending) {
  process_->setReadChannel(channel);
  pending += process_->readAll();
  qsizetype start = 0;
  for (qsizetype i = 0; i < pending.size(); ++i) {
    if (pending[i] != '\n' && pending[i] != '\r') continue;
    // A CR LF leaves an empty line between the two, which the reader drops like any blank line.
    if (!stopping_) emit lineRead(QString::fromUtf8(pending.mid(start, i - start)));
    start = i + 1;
  }
  pending.remove(0, start);
}

void HostAgentProcess::flush(QByteArray& pending) {
  if (!pending.isEmpty() && !stopping_) emit lineRead(QString::fromUtf8(pending));
  pending.clear();
}

}  // namespace quorvane::app
