#include "app/services/file_request.h"

#include "app/bridge/pending.h"

namespace quorvane::app {
namespace {

void putUnlessEmpty(Json& message, const char* key, const QString& text) {
  if (!text.isEmpty()) message[key] = text.toStdString();
}

void putUnlessZero(Json& message, const char* key, qint64 number) {
  if (number > 0) message[key] = number;
}

}  // namespace

QByteArray signalingFileRequest(const FileRequestTarget& target, const QString& requestId,
                                const FileRequest& request) {
  Json message = {{"type", "file_req"},
                  {"auth_token", target.authToken.toStdString()},
                  {"device_id", target.deviceId.toStdString()}};
  putUnlessEmpty(message, "password", target.password);
  message["req_id"] = requestId.toStdString();
  message["op"] = request.op.toStdString();
  putUnlessEmpty(message, "path", request.path);
  putUnlessEmpty(message, "conflict", request.conflict);
  putUnlessZero(message, "offset", request.offset);
  putUnlessZero(message, "length", request.length);
  putUnlessEmpty(message, "data_b64", request.dataB64);
  return QByteArray::fromStdString(message.dump());
}

QByteArray nativeFileRequest(const QString& requestId, const FileRequest& request) {
  Json message = {{"req_id", requestId.toStdString()}, {"op", request.op.toStdString()}};
  putUnlessEmpty(message, "path", request.path);
  return QByteArray::fromStdString(message.dump());
}

std::optional<std::pair<QString, Json>> readFileReply(const QByteArray& message, bool fileResponse) {
  Json reply = Json::parse(message.toStdString(), nullptr, false);
  if (!reply.is_object()) return std::nullopt;
  if (fileResponse && jsonText(reply, "type") != u"file_resp") return std::nullopt;
  QString requestId = jsonText(reply, "req_id");
  return std::pair{std::move(requestId), std::move(reply)};
}

void settleWithReply(QPromise<Json>& waiter, const Json& reply) {
  if (isJsonTrue(reply, "ok")) {
    waiter.addResult(reply);
    waiter.finish();
    return;
  }
  const QString error = jsonText(reply, "error");
  failWaiter(waiter, error.isEmpty() ? QStringLiteral("操作失败") : error);
}

void failWaiter(QPromise<Json>& waiter, const QString& message) {
  waiter.setException(std::make_exception_ptr(UserFacingError(message)));
  waiter.finish();
}

}  // namespace quorvane::app
