#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>

namespace quorvane::test {

/// An HTTP server on loopback that answers each path as the test says: at once, when released,
/// never, or with a body that stops half-way. For the ways a real service misbehaves.
class ScriptedHttpServer : public QObject {
 public:
  enum class Mode { Answer, Hold, Silent, StallBody };
  struct Script {
    int status = 200;
    QByteArray body;
    Mode mode = Mode::Answer;
  };
  struct Request {
    QByteArray method;
    QString path;  ///< Without the query.
    QString query;
    QByteArray body;
    QMap<QByteArray, QByteArray> headers;  ///< Names in lower case.
  };

  ScriptedHttpServer();

  [[nodiscard]] QString url() const;
  /// Unknown paths get a 404 with an empty body.
  void on(const QString& path, Script script) { scripts_[path] = std::move(script); }
  /// Answers the requests held so far.
  void release();
  [[nodiscard]] int heldCount() const { return static_cast<int>(held_.size()); }
  [[nodiscard]] const QList<Request>& requests() const { return requests_; }
  [[nodiscard]] int countOf(const QString& path) const;

 private:
  void read(QTcpSocket* socket);
  static void answer(QTcpSocket* socket, const Script& script);

  QTcpServer server_;
  QMap<QString, Script> scripts_;
  QMap<QTcpSocket*, QByteArray> buffers_;
  QList<std::pair<QPointer<QTcpSocket>, Script>> held_;
  QList<Request> requests_;
};

}  // namespace quorvane::test
