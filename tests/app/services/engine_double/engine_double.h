#pragma once

#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QVariant>
#include <deque>
#include <functional>

#include "app/bridge/event_channel.h"
#include "app/bridge/method_channel.h"

namespace quorvane::test {

/// Stands in for the executable's two channels, answering the methods that the services use as
/// the engine does (a setter answers true, a query its kind of answer, any other name "not
/// implemented"), and recording every call. Sealing is a reversible scramble that a test can
/// switch off, as when the key store is locked. Main thread.
class EngineDouble final : public app::MethodChannel, public app::EventChannel {
 public:
  struct Call {
    QString method;
    QVariant arguments;
  };
  using Handler = std::function<app::MethodAnswer(const QVariant& arguments)>;

  EngineDouble();

  void invokeMethod(const QString& method, const QVariant& arguments, Answer answer) override;
  void listen(Sink sink) override;
  void cancel() override;

  /// Replaces the engine's answer to `method`.
  void answer(const QString& method, Handler handler) { handlers_[method] = std::move(handler); }
  /// Calls of `method` wait for `release` from now on; with `when`, only those whose arguments it
  /// accepts.
  void hold(const QString& method, std::function<bool(const QVariant& arguments)> when = {}) {
    held_.insert(
        method, when ? std::move(when) : [](const QVariant&) { return true; });
  }
  /// Answers the calls that wait, oldest first, and stops holding. The number answered.
  int release();
  [[nodiscard]] int waiting() const { return static_cast<int>(waiting_.size()); }

  /// What "getAppFilesDir" answers.
  QString filesDir;
  /// While set, sealing and opening answer the empty text, as with a locked key store.
  bool keyStoreLocked = false;

  [[nodiscard]] const QList<Call>& calls() const { return calls_; }
  [[nodiscard]] QList<Call> callsOf(const QString& method) const;
  void forgetCalls() { calls_.clear(); }

  /// Delivers a payload of the event channel when someone listens.
  void emitEvent(const QVariantMap& payload);
  [[nodiscard]] int listenCount() const { return listenCount_; }
  [[nodiscard]] int cancelCount() const { return cancelCount_; }
  [[nodiscard]] bool isListening() const { return static_cast<bool>(sink_); }

  /// The engine's sealed form of `plain`, and back; empty when `sealed` is not one.
  [[nodiscard]] static QString seal(const QString& plain);
  [[nodiscard]] static QString open(const QString& sealed);

 private:
  app::MethodAnswer answerFor(const QString& method, const QVariant& arguments);

  QMap<QString, Handler> handlers_;
  QMap<QString, std::function<bool(const QVariant&)>> held_;
  std::deque<std::pair<Call, Answer>> waiting_;
  QList<Call> calls_;
  Sink sink_;
  int listenCount_ = 0;
  int cancelCount_ = 0;
};

}  // namespace quorvane::test
