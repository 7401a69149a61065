/*
 * Carries a connection target from the desktop screens to a session screen and reports when that
 * screen has closed. The target is recorded in the store first, then either refused with a notice
 * or sent out through `viewerRequested`. The caller's future belongs to the promise in `open_`,
 * which viewerClosed() finishes, so one request at most is pending at a time.
 */
#include "app/shell/connect_flow.h"

#include <QMetaMethod>
#include <QRegularExpression>

#include "app/models/saved_device.h"
#include "app/services/local_store.h"
#include "app/shell/shell_services.h"

namespace quorvane::app {

QVariantMap ViewerRequest::toProperties() const {
  return {{QStringLiteral("deviceId"), deviceId},
          {QStringLiteral("password"), password},
          {QStringLiteral("displayName"), displayName},
          {QStringLiteral("autoConnect"), autoConnect},
          {QStringLiteral("streamConfig"), streamConfig.toMap()}};
}

ConnectFlow::ConnectFlow(QObject* parent) : ConnectFlow(*ShellServices::current().store, parent) {}

ConnectFlow::ConnectFlow(LocalStore& store, QObject* parent) : QObject(parent), store_(&store) {}

// Finishes a pending request normally; a QPromise destroyed unfinished would cancel its future
// instead.
ConnectFlow::~ConnectFlow() {
  viewerClosed();
}

QString ConnectFlow::normalizedCode(const QString& code) {
  static const QRegularExpression whitespace(QStringLiteral("\\s+"));
  return QString(code).remove(whitespace);
}

// A missing "hostPort" gives the default port and a missing "isP2p" gives true. The defaults cover
// missing keys only: a port that is present but not a number becomes 0.
ConnectTarget ConnectFlow::targetFrom(const QVariantMap& map) {
  return ConnectTarget{.deviceId = map.value(QStringLiteral("deviceId")).toString(),
                       .displayName = map.value(QStringLiteral("displayName")).toString(),
                       .hostIp = map.value(QStringLiteral("hostIp")).toString(),
                       .hostPort = map.value(QStringLiteral("hostPort"), ConnectTarget::kDefaultPort).toInt(),
                       .isP2p = map.value(QStringLiteral("isP2p"), true).toBool(),
                       .password = map.value(QStringLiteral("password")).toString()};
}

Pending<void> ConnectFlow::connectAndOpenViewer(const ConnectTarget& target) {
  const StreamConfig config = store_->streamConfig();
  const QString code = normalizedCode(target.deviceId);
  const QString name = target.displayName.isEmpty()
                           ? SavedDevice::placeholderName(target.isP2p, code, target.hostIp)
                           : target.displayName;
  // Every target is remembered, also one refused below, so that a LAN entry still moves up.
  store_->recordConnection(name, code, target.hostIp, target.hostPort, target.isP2p, target.password);
  if (code.isEmpty()) {
    emit notice(kPlainAddressRefused);
    return readyPending();
  }
  // With no listener, no screen would ever report its closing and the caller would wait forever.
  if (!isSignalConnected(QMetaMethod::fromSignal(&ConnectFlow::viewerRequested))) return readyPending();
  viewerClosed();  // Nothing stops a second page; the first caller then resumes at once.
  open_.emplace();
  open_->start();
  // Taken before the signal goes out, as a directly connected slot may call viewerClosed() and
  // empty `open_` during the emit.
  Pending<void> closed = open_->future();
  emit viewerRequested(ViewerRequest{.deviceId = code,
                                     .password = target.password,
                                     .displayName = name,
                                     .streamConfig = config,
                                     .autoConnect = true}
                           .toProperties());
  return closed;
}

void ConnectFlow::connectTo(const QVariantMap& target) {
  connectAndOpenViewer(targetFrom(target));
}

void ConnectFlow::viewerClosed() {
  if (!open_) return;
  // `open_` is emptied before the promise finishes, so a continuation that opens the next viewer
  // finds no request pending. The reset is needed because a moved-from optional still counts as
  // filled.
  std::optional<QPromise<void>> finished = std::move(open_);
  open_.reset();
  finished->finish();
}

}  // namespace quorvane::app
