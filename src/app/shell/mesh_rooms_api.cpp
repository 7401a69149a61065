#include "app/shell/mesh_rooms_api.h"

#include <QStringDecoder>
#include <utility>

namespace quorvane::app {

namespace {

void replaceFirst(QString& text, QLatin1String from, QLatin1String to) {
  const qsizetype at = text.indexOf(from);
  if (at >= 0) text.replace(at, from.size(), to);
}

/// An object reply, none for other JSON; anything that is not JSON in UTF-8 fails.
std::optional<Json> replyOf(const QByteArray& body) {
  QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  (void)utf8.decode(body);
  if (utf8.hasError()) throw UserFacingError(http_failure::kUnreadable);
  Json document = Json::parse(body.begin(), body.end(), nullptr, false);
  if (document.is_discarded()) throw UserFacingError(http_failure::kUnreadable);
  if (!document.is_object()) return std::nullopt;
  return document;
}

}  // namespace

MeshRoomsApi::MeshRoomsApi(QString signalingUrl, const QString& caFile)
    : signalingUrl_(std::move(signalingUrl)), http_(caFile) {}

QUrl MeshRoomsApi::apiUrl(QString signalingUrl, const QString& path) {
  replaceFirst(signalingUrl, QLatin1String("wss://"), QLatin1String("https://"));
  replaceFirst(signalingUrl, QLatin1String("ws://"), QLatin1String("http://"));
  if (signalingUrl.endsWith(QLatin1String("/ws"))) signalingUrl.chop(3);
  return QUrl(signalingUrl + path);
}

Pending<std::optional<Json>> MeshRoomsApi::call(const QString& token, const QByteArray& method,
                                                const QString& path, const std::optional<Json>& body) {
  if (token.isEmpty()) return readyPending(std::optional<Json>());
  const HttpHeaders headers{{"Authorization", "Bearer " + token.toUtf8()},
                            {"Content-Type", "application/json; charset=utf-8"}};
  const QByteArray payload = body ? QByteArray::fromStdString(body->dump()) : QByteArray();
  return http_.send(method, apiUrl(signalingUrl_, path), headers, payload, kLimits)
      .then([](const HttpReply& reply) { return replyOf(reply.body); });
}

}  // namespace quorvane::app
