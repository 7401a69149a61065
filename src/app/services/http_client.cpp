#include "app/services/http_client.h"

#include <QNetworkReply>
#include <QPromise>
#include <QTimer>
#include <memory>

#include "app/services/service_tls.h"

namespace quorvane::app {
namespace {

QString failureOf(const QNetworkReply& reply, bool timedOut) {
  if (timedOut) return http_failure::kTimedOut;
  if (reply.error() == QNetworkReply::SslHandshakeFailedError) return http_failure::kUntrusted;
  return http_failure::kUnreachable;
}

}  // namespace

HttpClient::HttpClient(const QString& caFile) : tls_(verifyingTls(caFile)) {
  manager_.setAutoDeleteReplies(false);
}

HttpClient::~HttpClient() {
  for (auto entry = inFlight_.begin(); entry != inFlight_.end(); ++entry) {
    QObject::disconnect(entry.key(), nullptr, nullptr, nullptr);
    entry.key()->abort();
    entry.value()->setException(std::make_exception_ptr(UserFacingError(http_failure::kUnreachable)));
    entry.value()->finish();
  }
}

Pending<HttpReply> HttpClient::send(const QByteArray& method, const QUrl& url, const HttpHeaders& headers,
                                    const QByteArray& body, HttpLimits limits) {
  // Every request carries the app's headers and most a password or a token.
  if (!keepsSecrets(url)) return failedPending<HttpReply>(UserFacingError(kUnencryptedAddress));
  QNetworkRequest request(url);
  request.setSslConfiguration(tls_);
  for (const auto& [name, value] : headers) request.setRawHeader(name, value);

  auto promise = std::make_shared<QPromise<HttpReply>>();
  promise->start();
  QNetworkReply* reply = body.isEmpty() && method == "GET"
                             ? manager_.get(request)
                             : manager_.sendCustomRequest(request, method, body);

  inFlight_.insert(reply, promise);
  auto* deadline = new QTimer(reply);
  deadline->setSingleShot(true);
  deadline->start(limits.connect);
  auto timedOut = std::make_shared<bool>(false);
  QObject::connect(reply, &QNetworkReply::requestSent, deadline,
                   [deadline, limits] { deadline->start(limits.response); });
  // The body's allowance starts once, with the headers.
  QObject::connect(
      reply, &QNetworkReply::metaDataChanged, deadline,
      [deadline, limits] { deadline->start(limits.response); }, Qt::SingleShotConnection);
  QObject::connect(deadline, &QTimer::timeout, reply, [reply, timedOut] {
    *timedOut = true;
    reply->abort();
  });
  QObject::connect(reply, &QNetworkReply::finished, reply, [this, reply, promise, timedOut] {
    inFlight_.remove(reply);
    reply->deleteLater();
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const bool answered =
        status.isValid() && !*timedOut &&
        (reply->error() == QNetworkReply::NoError || reply->error() >= QNetworkReply::ContentAccessDenied);
    if (!answered) {
      promise->setException(std::make_exception_ptr(UserFacingError(failureOf(*reply, *timedOut))));
    } else {
      promise->addResult(HttpReply{.status = status.toInt(), .body = reply->readAll()});
    }
    promise->finish();
  });
  return promise->future();
}

}  // namespace quorvane::app
