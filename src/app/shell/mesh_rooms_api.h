#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <chrono>
#include <optional>

#include "app/bridge/pending.h"
#include "app/services/http_client.h"
#include "app/services/json_values.h"

namespace quorvane::app {

/// The account service's mesh rooms: listing, creating and joining the account's virtual LANs.
/// Requests carry the session's token; replies are read whatever their HTTP status. In flight
/// requests fail when the object goes. Main thread.
class MeshRoomsApi {
 public:
  static constexpr HttpLimits kLimits{.connect = std::chrono::seconds(6),
                                      .response = std::chrono::seconds(8)};

  /// `signalingUrl` is the service's WebSocket, from which its HTTP address follows.
  explicit MeshRoomsApi(QString signalingUrl, const QString& caFile = {});

  /// The address of `path` on the service behind `signalingUrl`: "wss://" becomes "https://",
  /// then "ws://" becomes "http://", and a closing "/ws" goes.
  [[nodiscard]] static QUrl apiUrl(QString signalingUrl, const QString& path);

  /// The reply when it is a JSON object, none when it is other JSON or when `token` is empty
  /// (nothing is sent then). Fails when the service is out of reach, too slow, or answers with
  /// text that is not JSON.
  [[nodiscard]] Pending<std::optional<Json>> call(const QString& token, const QByteArray& method,
                                                  const QString& path, const std::optional<Json>& body = {});

 private:
  QString signalingUrl_;
  HttpClient http_;
};

}  // namespace quorvane::app
