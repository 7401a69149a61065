#pragma once

#include <QObject>
#include <QTimer>
#include <QWebSocket>
#include <chrono>
#include <map>
#include <memory>

#include "app/bridge/pending.h"
#include "app/services/file_request.h"

namespace quorvane::app {

/// How long the file requests of the signalling path may take.
struct FileRequestLimits {
  std::chrono::milliseconds open{8000};
  std::chrono::milliseconds reply{15000};
  std::chrono::milliseconds ping{20000};
};

/// The signalling service's WebSocket as a path for file requests: opened by the first request that
/// needs it and again after it closed; any number of requests in flight, each reply matched by its id
/// alone. Used from the user interface's event loop.
class FileRequestSocket : public QObject {
  Q_OBJECT

 public:
  /// `caFile` names one more trusted certificate, or nothing.
  FileRequestSocket(QString signalingUrl, QString caFile, FileRequestTarget target,
                    FileRequestLimits limits = {}, QObject* parent = nullptr);
  ~FileRequestSocket() override;

  /// The reply with "ok" true; else fails with its "error", a time-out or the end of the socket.
  Pending<Json> send(const QString& requestId, const FileRequest& request);
  /// Fails every request that still waits.
  void failAll(const QString& message);
  /// Closes the socket; nothing is received after this.
  void close();

 private:
  struct Waiter {
    std::shared_ptr<QPromise<Json>> promise;
    std::unique_ptr<QTimer> timer;
    QByteArray message;  ///< Sent once the socket is open.
  };

  void ensureOpen();
  void onConnected();
  void onOpenTimedOut();
  void onMessage(const QString& text);
  void fail(const QString& requestId, const QString& message);
  void resolve(const QString& requestId, const Json& reply);

  QString url_;
  QString caFile_;
  FileRequestTarget target_;
  FileRequestLimits limits_;
  std::unique_ptr<QWebSocket> socket_;
  QTimer openTimer_;
  QTimer pingTimer_;
  std::map<QString, Waiter> waiting_;
  bool closed_ = false;
};

}  // namespace quorvane::app
