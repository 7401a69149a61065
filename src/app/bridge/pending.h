#pragma once

#include <QFuture>
#include <QPromise>
#include <QString>
#include <stdexcept>

namespace quorvane::app {

/// A failure whose message is the Chinese text that the user is shown.
class UserFacingError : public std::runtime_error {
 public:
  explicit UserFacingError(const QString& text) : std::runtime_error(text.toStdString()) {}
  [[nodiscard]] QString text() const { return QString::fromStdString(what()); }
};

/// The native side answered a method call with an error, or does not know the method.
class ChannelError : public std::runtime_error {
 public:
  ChannelError(QString code, QString message)
      : std::runtime_error((code + ": " + message).toStdString()),
        code_(std::move(code)),
        message_(std::move(message)) {}
  [[nodiscard]] const QString& code() const { return code_; }
  [[nodiscard]] const QString& message() const { return message_; }
  [[nodiscard]] bool isNotImplemented() const { return code_ == kNotImplemented; }

  static inline const QString kNotImplemented = QStringLiteral("NOT_IMPLEMENTED");

 private:
  QString code_;
  QString message_;
};

/// Work that completes later on the user interface's event loop. Continue it with
/// `.then(context, ...)` and `.onFailed(context, ...)`, so nothing runs once `context` is gone.
template <typename T>
using Pending = QFuture<T>;

template <typename T>
[[nodiscard]] Pending<std::decay_t<T>> readyPending(T&& value) {
  return QtFuture::makeReadyFuture(std::forward<T>(value));
}

[[nodiscard]] inline Pending<void> readyPending() {
  return QtFuture::makeReadyFuture();
}

template <typename T, typename Error>
[[nodiscard]] Pending<T> failedPending(Error error) {
  return QtFuture::makeExceptionalFuture<T>(std::make_exception_ptr(std::move(error)));
}

/// The message a screen shows for a failure: a `UserFacingError`'s text, without a leading
/// "Exception: ", or `fallback` for anything else.
[[nodiscard]] QString failureText(const std::exception& error, const QString& fallback);

}  // namespace quorvane::app
