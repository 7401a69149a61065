#pragma once

#include <QString>
#include <QVariant>
#include <functional>

namespace quorvane::app {

/// One answer on the engine method channel: a value, an error, or "no such method".
struct MethodAnswer {
  enum class Kind { Value, Error, NotImplemented };

  Kind kind = Kind::Value;
  QVariant value;        ///< With `Value`: null, bool, qint64, double, QString, QVariantList or QVariantMap.
  QString errorCode;     ///< With `Error`, such as "BAD_ARGS".
  QString errorMessage;  ///< With `Error`.

  [[nodiscard]] static MethodAnswer of(QVariant value) { return {Kind::Value, std::move(value), {}, {}}; }
  [[nodiscard]] static MethodAnswer error(QString code, QString message) {
    return {Kind::Error, {}, std::move(code), std::move(message)};
  }
  [[nodiscard]] static MethodAnswer notImplemented() { return {Kind::NotImplemented, {}, {}, {}}; }

  [[nodiscard]] bool isValue() const { return kind == Kind::Value; }
};

/// The channel "com.quorvane/engine", through which the user interface reaches the native engine.
/// The executable implements it. Called on the main thread only.
class MethodChannel {
 public:
  using Answer = std::function<void(MethodAnswer)>;

  virtual ~MethodChannel() = default;

  /// Calls `method` with `arguments` (usually a QVariantMap). `answer` is called exactly once, on the
  /// main thread, either before this returns or later from the event loop.
  virtual void invokeMethod(const QString& method, const QVariant& arguments, Answer answer) = 0;
};

}  // namespace quorvane::app
