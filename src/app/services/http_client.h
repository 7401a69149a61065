#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QNetworkAccessManager>
#include <QPromise>
#include <QSslConfiguration>
#include <QString>
#include <QUrl>
#include <chrono>
#include <memory>
#include <utility>

#include "app/bridge/pending.h"

namespace quorvane::app {

/// How long one exchange may take. The body gets as long again as the headers did, so a reply
/// that stops half-way fails instead of waiting for ever.
struct HttpLimits {
  std::chrono::milliseconds connect;   ///< Until the request has gone out.
  std::chrono::milliseconds response;  ///< From then until the headers; again for the whole body.
};

struct HttpReply {
  int status = 0;
  QByteArray body;
};

using HttpHeaders = QList<std::pair<QByteArray, QByteArray>>;

/// What every service client says when the exchange itself fails.
namespace http_failure {
inline const QString kUnreachable = QStringLiteral("无法连接服务器，请检查网络后重试");
inline const QString kTimedOut = QStringLiteral("服务器响应超时，请稍后重试");
inline const QString kUntrusted = QStringLiteral("无法验证服务器的安全证书");
inline const QString kUnreadable = QStringLiteral("服务器返回了无法识别的数据");
}  // namespace http_failure

/// HTTP exchanges on the user interface's event loop, with certificates verified as `verifyingTls`
/// says. Plain http:// serves this computer only. Main thread only.
class HttpClient {
 public:
  /// `caFile` names a PEM certificate to trust as well; empty for none.
  explicit HttpClient(const QString& caFile = {});
  /// Fails what is still on its way, so that no pending work is left without an end.
  ~HttpClient();
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;

  /// Any status counts as an answer; the exchange fails only with a `UserFacingError` of the
  /// texts above, or `kUnencryptedAddress`.
  [[nodiscard]] Pending<HttpReply> send(const QByteArray& method, const QUrl& url, const HttpHeaders& headers,
                                        const QByteArray& body, HttpLimits limits);

 private:
  QNetworkAccessManager manager_;
  QSslConfiguration tls_;
  QHash<QNetworkReply*, std::shared_ptr<QPromise<HttpReply>>> inFlight_;
};

}  // namespace quorvane::app
