#include "app/services/service_tls.h"

#include <QSslCertificate>

#include "base/url.h"

namespace quorvane::app {

QSslConfiguration verifyingTls(const QString& caFile) {
  QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
  configuration.setPeerVerifyMode(QSslSocket::VerifyPeer);
  if (!caFile.isEmpty()) configuration.addCaCertificates(QSslCertificate::fromPath(caFile));
  return configuration;
}

bool keepsSecrets(const QUrl& url) {
  const auto parsed = Url::parse(url.toString(QUrl::FullyEncoded).toStdString());
  return parsed && parsed->keepsSecrets();
}

}  // namespace quorvane::app
