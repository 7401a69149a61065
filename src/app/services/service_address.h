#pragma once

#include <QString>

namespace quorvane::app {

/// Where the account service is and whom to trust, as the settings say.
struct ServiceAddress {
  QString baseUrl;       ///< Without a closing slash.
  QString signalingUrl;  ///< The service's WebSocket.
  QString caFile;        ///< One more trusted certificate, or empty.

  [[nodiscard]] static ServiceAddress fromSettings();
  /// The address of a service at `baseUrl`, its WebSocket following from it.
  [[nodiscard]] static ServiceAddress at(const QString& baseUrl, const QString& caFile = {});
};

}  // namespace quorvane::app
