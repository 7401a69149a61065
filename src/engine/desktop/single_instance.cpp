/*
 * Lets a later launch pass its arguments to the running one over a local socket. A launch tries
 * `handOver` first and calls `serve` when nobody took them. The message is one serialized string
 * list, which the receiver gathers until it parses, then closes the connection as the sign that it
 * was read.
 */
#include "engine/desktop/single_instance.h"

#include <unistd.h>

#include <QDataStream>
#include <QDir>
#include <QLocalSocket>
#include <QStandardPaths>
#include <memory>

namespace quorvane::engine::desktop {
namespace {

constexpr int kHandOverMs = 3000;
constexpr qint64 kMaxMessageBytes = 1 << 20;

QString socketFolder() {
  const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
  return runtime.isEmpty() ? QDir::tempPath() : runtime;
}

}  // namespace

// The user id keeps users apart when the folder is the shared temporary one.
SingleInstance::SingleInstance(QString name)
    : path_(QDir(socketFolder()).filePath(QStringLiteral("%1-%2.socket").arg(name).arg(::getuid()))) {}

bool SingleInstance::handOver(const QStringList& arguments) {
  QLocalSocket first;
  first.connectToServer(path_);
  if (!first.waitForConnected(kHandOverMs)) return false;
  QByteArray message;
  QDataStream out(&message, QIODevice::WriteOnly);
  out << arguments;
  first.write(message);
  if (!first.waitForBytesWritten(kHandOverMs)) return false;
  // The first instance closes its end once it has read everything.
  first.waitForDisconnected(kHandOverMs);
  return true;
}

bool SingleInstance::serve(Arrival arrival) {
  arrival_ = std::move(arrival);
  // Listening replaces whatever is at the path, so first make sure that nobody answers there.
  QLocalSocket probe;
  probe.connectToServer(path_);
  if (probe.waitForConnected(kHandOverMs)) return false;
  server_ = std::make_unique<QLocalServer>();
  // Must be set before `listen`, which applies it to the socket.
  server_->setSocketOptions(QLocalServer::UserAccessOption);
  // A socket file left by a crash would make `listen` fail.
  QLocalServer::removeServer(path_);
  if (!server_->listen(path_)) {
    server_.reset();
    return false;
  }
  connect(server_.get(), &QLocalServer::newConnection, this, [this] {
    while (QLocalSocket* peer = server_->nextPendingConnection()) receive(peer);
  });
  return true;
}

void SingleInstance::receive(QLocalSocket* peer) {
  // Shared with the handler below, so the bytes outlive this call and add up over several reads.
  auto received = std::make_shared<QByteArray>();
  connect(peer, &QLocalSocket::disconnected, peer, &QObject::deleteLater);
  connect(peer, &QLocalSocket::readyRead, this, [this, peer, received] {
    received->append(peer->readAll());
    if (received->size() > kMaxMessageBytes) {
      peer->abort();
      return;
    }
    // Parsing restarts from the first byte at each arrival, so a list split over two reads
    // succeeds on the second.
    QDataStream in(*received);
    QStringList arguments;
    in >> arguments;
    if (in.status() != QDataStream::Ok) return;  // More is on its way.
    received->clear();
    peer->disconnectFromServer();
    if (arrival_) arrival_(arguments);
  });
}

}  // namespace quorvane::engine::desktop
