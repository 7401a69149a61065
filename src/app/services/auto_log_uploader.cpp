#include "app/services/auto_log_uploader.h"

#include <QPromise>
#include <QTimer>
#include <memory>

#include "app/services/auth_service.h"
#include "app/services/host_manager.h"
#include "app/services/local_store.h"
#include "app/services/log_delta.h"

namespace quorvane::app {
namespace {

const QString kHostHeading = QStringLiteral("=== Host Logs (incremental) ===");
const QString kClientHeading = QStringLiteral("=== Client Logs (incremental) ===");

}  // namespace

AutoLogUploader::AutoLogUploader(LocalStore& store, AuthService& auth, RemoteEngine engine,
                                 HostLogReader hostLogs, std::chrono::milliseconds minInterval, Clock clock,
                                 QObject* parent)
    : QObject(parent),
      store_(store),
      auth_(auth),
      engine_(std::move(engine)),
      hostLogs_(std::move(hostLogs)),
      minInterval_(minInterval),
      clock_(clock ? std::move(clock) : Clock([] { return QDateTime::currentDateTime(); })) {}

AutoLogUploader::HostLogReader AutoLogUploader::logsOf(const HostManager& host) {
  return [&host](qint64 afterSeq) { return host.readLogsSince(afterSeq); };
}

bool AutoLogUploader::mayUploadNow() const {
  if (!auth_.isLoggedIn() || store_.acceptedTermsVersion() < LocalStore::kTermsVersion || busy_) return false;
  return !lastUploadAt_ || lastUploadAt_->msecsTo(clock_()) >= minInterval_.count();
}

Pending<QString> AutoLogUploader::readClientLog() {
  auto promise = std::make_shared<QPromise<QString>>();
  promise->start();
  const auto settle = [promise](const QString& text) {
    if (promise->future().isFinished()) return;
    promise->addResult(text);
    promise->finish();
  };
  QTimer::singleShot(kClientLogPatience, this, [settle] { settle({}); });
  engine_.readLogs()
      .then(this, [settle](const QString& text) { settle(text); })
      .onFailed(this, [settle](const std::exception&) { settle({}); });
  return promise->future();
}

Pending<bool> AutoLogUploader::uploadIncrementalAfterSession(const QString& reason) {
  if (!mayUploadNow()) return readyPending(false);
  busy_ = true;
  const auto done = [this](bool uploaded) {
    busy_ = false;
    return uploaded;
  };
  std::pair<qint64, QStringList> host;
  try {
    host = hostLogs_ ? hostLogs_(lastHostSeq_) : std::pair<qint64, QStringList>{lastHostSeq_, {}};
  } catch (const std::exception&) {
    return readyPending(done(false));
  }
  return readClientLog()
      .then(this,
            [this, host, reason, done](const QString& clientText) -> Pending<bool> {
              const ClientLogDelta client =
                  log_delta::extractClientLogDelta(clientText, clientLogOffset_, clientTailFingerprint_);
              const QString delta = client.delta.trimmed();
              const QStringList& hostLines = host.second;
              if (hostLines.isEmpty() && delta.isEmpty()) return readyPending(done(false));
              QStringList lines{AuthService::logHeadLine()};
              if (!hostLines.isEmpty()) lines << kHostHeading << hostLines;
              if (!delta.isEmpty()) lines << kClientHeading << delta;
              const QString content = log_delta::trimUtf8Tail(lines.join(u'\n'), log_delta::kMaxUploadBytes);
              if (content.trimmed().isEmpty()) return readyPending(done(false));
              const QString why =
                  reason.trimmed().isEmpty() ? QStringLiteral("session_end") : reason.trimmed();
              return auth_.uploadLogs(content, QStringLiteral("auto:") + why, why)
                  .then(this, [this, host, client, done](qint64) {
                    lastHostSeq_ = host.first;
                    clientLogOffset_ = client.nextLen;
                    clientTailFingerprint_ = client.nextFingerprint;
                    lastUploadAt_ = clock_();
                    return done(true);
                  });
            })
      .unwrap()
      // Cancelled first: a failure handler after a cancelled step would have no result to pass on.
      .onCanceled(this, [done] { return done(false); })
      .onFailed(this, [done](const std::exception&) { return done(false); });
}

}  // namespace quorvane::app
