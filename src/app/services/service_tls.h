#pragma once

#include <QSslConfiguration>
#include <QString>
#include <QUrl>

namespace quorvane::app {

/// The one TLS set-up of every connection to the account service: certificates always verified against
/// the system's authorities and, when `caFile` names a PEM file, that certificate too.
[[nodiscard]] QSslConfiguration verifyingTls(const QString& caFile);

/// Whether a password or a token may be sent to `url`: encrypted, or without leaving this computer.
[[nodiscard]] bool keepsSecrets(const QUrl& url);

/// What the app says in place of sending secrets in the clear.
inline const QString kUnencryptedAddress =
    QStringLiteral("服务器地址未加密（http:// 或 ws://），只能用于本机；请改用 https:// 地址");

}  // namespace quorvane::app
