/*
 * Answers HTTP requests on loopback from inside the test's own event loop, so nothing is accepted,
 * read or sent unless that loop runs. Bytes gather in a buffer per socket until one request is
 * complete; it is then recorded, and the script for its path decides the reply. A held request
 * waits in a list with its script until release() answers it.
 */
#include "scripted_http_server.h"

#include <stdexcept>

namespace quorvane::test {

ScriptedHttpServer::ScriptedHttpServer() {
  if (!server_.listen(QHostAddress::LocalHost)) throw std::runtime_error("no loopback port");
  connect(&server_, &QTcpServer::newConnection, this, [this] {
    while (QTcpSocket* socket = server_.nextPendingConnection()) {
      socket->setParent(this);
      connect(socket, &QTcpSocket::readyRead, this, [this, socket] { read(socket); });
      connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
        // The map is keyed by address, so the entry must go with its socket: a later socket at the
        // same address would inherit the old bytes.
        buffers_.remove(socket);
        socket->deleteLater();
      });
    }
  });
}

QString ScriptedHttpServer::url() const {
  return QStringLiteral("http://127.0.0.1:%1").arg(server_.serverPort());
}

int ScriptedHttpServer::countOf(const QString& path) const {
  return static_cast<int>(std::count_if(requests_.begin(), requests_.end(),
                                        [&path](const Request& request) { return request.path == path; }));
}

void ScriptedHttpServer::read(QTcpSocket* socket) {
  QByteArray& buffer = buffers_[socket];
  buffer += socket->readAll();
  const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
  // A request may arrive in pieces; what came stays in the buffer, and parsing starts over with
  // the next piece.
  if (headerEnd < 0) return;
  const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
  Request request;
  const QList<QByteArray> start = lines.front().trimmed().split(' ');
  request.method = start.value(0);
  // "/a?x=1" gives the path "/a" and the query "x=1"; value(1) is empty without a question mark.
  const QList<QByteArray> target = start.value(1).split('?');
  request.path = QString::fromUtf8(target.front());
  request.query = QString::fromUtf8(target.value(1));
  for (qsizetype i = 1; i < lines.size(); ++i) {
    const qsizetype colon = lines[i].indexOf(':');
    if (colon > 0)
      request.headers[lines[i].left(colon).trimmed().toLower()] = lines[i].mid(colon + 1).trimmed();
  }
  const qsizetype length = request.headers.value("content-length", "0").toLongLong();
  if (buffer.size() < headerEnd + 4 + length) return;
  request.body = buffer.mid(headerEnd + 4, length);
  buffer.clear();
  const Script script = scripts_.value(request.path, Script{.status = 404});
  requests_.append(std::move(request));
  switch (script.mode) {
    case Mode::Answer:
      answer(socket, script);
      break;
    case Mode::Hold:
      held_.append({socket, script});
      break;
    case Mode::Silent:
      break;
    case Mode::StallBody:
      // Promises 100 bytes more than it sends and leaves the connection open, so the client keeps
      // waiting for the rest.
      socket->write(QByteArray("HTTP/1.1 ") + QByteArray::number(script.status) + " X\r\nContent-Length: " +
                    QByteArray::number(script.body.size() + 100) + "\r\n\r\n" + script.body);
      break;
  }
}

void ScriptedHttpServer::release() {
  // The list is emptied before answering; a QPointer is null if its socket was deleted meanwhile,
  // and that request is skipped.
  for (auto& [socket, script] : std::exchange(held_, {})) {
    if (socket) answer(socket, script);
  }
}

void ScriptedHttpServer::answer(QTcpSocket* socket, const Script& script) {
  socket->write(QByteArray("HTTP/1.1 ") + QByteArray::number(script.status) +
                " X\r\nContent-Type: application/json\r\nConnection: close\r\nContent-Length: " +
                QByteArray::number(script.body.size()) + "\r\n\r\n" + script.body);
  socket->disconnectFromHost();
}

}  // namespace quorvane::test
