#include "app/services/file_request_socket.h"

#include <QFile>
#include <QNetworkRequest>

#include "app/services/service_tls.h"

namespace quorvane::app {
namespace {

const QString kReplyTimedOut = QStringLiteral("远程主机响应超时（请确认被控端在线）");
const QString kOpenTimedOut = QStringLiteral("连接信令服务超时");
const QString kBroken = QStringLiteral("连接中断，请重试");
const QString kClosed = QStringLiteral("连接已断开");

}  // namespace

FileRequestSocket::FileRequestSocket(QString signalingUrl, QString caFile, FileRequestTarget target,
                                     FileRequestLimits limits, QObject* parent)
    : QObject(parent),
      url_(std::move(signalingUrl)),
      caFile_(std::move(caFile)),
      target_(std::move(target)),
      limits_(limits) {
  openTimer_.setSingleShot(true);
  connect(&openTimer_, &QTimer::timeout, this, &FileRequestSocket::onOpenTimedOut);
  connect(&pingTimer_, &QTimer::timeout, this, [this] {
    if (socket_) socket_->ping();
  });
}

FileRequestSocket::~FileRequestSocket() {
  close();
}

Pending<Json> FileRequestSocket::send(const QString& requestId, const FileRequest& request) {
  auto promise = std::make_shared<QPromise<Json>>();
  promise->start();
  Pending<Json> reply = promise->future();
  if (closed_) {
    failWaiter(*promise, kClosed);
    return reply;
  }
  Waiter& waiter = waiting_[requestId];
  waiter.promise = promise;
  waiter.message = signalingFileRequest(target_, requestId, request);
  waiter.timer = std::make_unique<QTimer>();
  waiter.timer->setSingleShot(true);
  connect(waiter.timer.get(), &QTimer::timeout, this, [this, requestId] { fail(requestId, kReplyTimedOut); });
  ensureOpen();
  return reply;
}

void FileRequestSocket::ensureOpen() {
  if (!keepsSecrets(QUrl(url_))) {
    failAll(kUnencryptedAddress);
    return;
  }
  if (socket_ && socket_->state() == QAbstractSocket::ConnectedState) {
    onConnected();
    return;
  }
  if (socket_ && openTimer_.isActive()) return;
  if (socket_) {
    socket_->disconnect(this);
    socket_->abort();
    socket_.release()->deleteLater();
  }
  socket_ = std::make_unique<QWebSocket>();
  socket_->setSslConfiguration(verifyingTls(caFile_));
  connect(socket_.get(), &QWebSocket::connected, this, &FileRequestSocket::onConnected);
  connect(socket_.get(), &QWebSocket::textMessageReceived, this, &FileRequestSocket::onMessage);
  connect(socket_.get(), qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), this, [this] {
    if (!openTimer_.isActive()) {
      failAll(kBroken);
      return;
    }
    openTimer_.stop();
    failAll(socket_->errorString());
  });
  connect(socket_.get(), &QWebSocket::disconnected, this, [this] {
    pingTimer_.stop();
    failAll(openTimer_.isActive() ? socket_->errorString() : kClosed);
    openTimer_.stop();
  });
  QNetworkRequest request{QUrl(url_)};
  if (!target_.authToken.isEmpty())
    request.setRawHeader("Authorization", "Bearer " + target_.authToken.toUtf8());
  openTimer_.start(limits_.open);
  socket_->open(request);
}

void FileRequestSocket::onConnected() {
  openTimer_.stop();
  if (!pingTimer_.isActive()) pingTimer_.start(limits_.ping);
  for (auto& [id, waiter] : waiting_) {
    if (waiter.message.isEmpty()) continue;
    socket_->sendTextMessage(QString::fromUtf8(std::exchange(waiter.message, {})));
    waiter.timer->start(limits_.reply);
  }
}

void FileRequestSocket::onOpenTimedOut() {
  failAll(kOpenTimedOut);
  if (socket_) {
    socket_->disconnect(this);
    socket_->abort();
    socket_.release()->deleteLater();
  }
}

void FileRequestSocket::onMessage(const QString& text) {
  const auto reply = readFileReply(text.toUtf8(), true);
  if (reply) resolve(reply->first, reply->second);
}

void FileRequestSocket::resolve(const QString& requestId, const Json& reply) {
  const auto found = waiting_.find(requestId);
  if (found == waiting_.end()) return;
  const auto promise = found->second.promise;
  waiting_.erase(found);
  settleWithReply(*promise, reply);
}

void FileRequestSocket::fail(const QString& requestId, const QString& message) {
  const auto found = waiting_.find(requestId);
  if (found == waiting_.end()) return;
  const auto promise = found->second.promise;
  waiting_.erase(found);
  failWaiter(*promise, message);
}

void FileRequestSocket::failAll(const QString& message) {
  auto waiting = std::exchange(waiting_, {});
  for (auto& [id, waiter] : waiting) {
    failWaiter(*waiter.promise, message);
  }
}

void FileRequestSocket::close() {
  closed_ = true;
  openTimer_.stop();
  pingTimer_.stop();
  if (!socket_) return;
  socket_->disconnect(this);
  socket_->close();
  socket_.release()->deleteLater();
}

}  // namespace quorvane::app
