#pragma once

#include <QByteArray>
#include <QPromise>
#include <QString>
#include <optional>
#include <utility>

#include "app/services/json_values.h"

namespace quorvane::app {

/// One operation on the remote computer's files ("roots", "list", "mkdir", "stat", "read_chunk",
/// "write_chunk"). Empty texts and zero numbers are not sent. A value.
struct FileRequest {
  QString op;
  QString path;
  QString conflict;
  qint64 offset = 0;
  qint64 length = 0;
  QString dataB64;
};

/// Whom a session's requests are for, and what lets them in. They never change within the session.
struct FileRequestTarget {
  QString authToken;
  QString deviceId;
  QString password;
};

/// The "file_req" message for the signalling service, its keys in the order its peers expect.
[[nodiscard]] QByteArray signalingFileRequest(const FileRequestTarget& target, const QString& requestId,
                                              const FileRequest& request);
/// The request as the live session carries it: "req_id", "op" and a non-empty "path".
[[nodiscard]] QByteArray nativeFileRequest(const QString& requestId, const FileRequest& request);

/// A JSON object's "req_id" (as text) and the object; none for anything else. With `fileResponse`, only
/// a message whose "type" is "file_resp" counts.
[[nodiscard]] std::optional<std::pair<QString, Json>> readFileReply(const QByteArray& message,
                                                                    bool fileResponse);

/// Completes a waiter with a reply: the reply when its "ok" is true, else a failure with its "error"
/// text, or "操作失败" when it has none.
void settleWithReply(QPromise<Json>& waiter, const Json& reply);
/// Fails a waiter with a message for the user.
void failWaiter(QPromise<Json>& waiter, const QString& message);

}  // namespace quorvane::app
