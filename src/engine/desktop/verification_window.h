#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QVariant>
#include <functional>
#include <optional>

class QQmlEngine;
#include <QWindow>

namespace quorvane::engine::desktop {

/// A small window with a web page that proves a human is there. The page posts its token to the
/// message handler "turnstile" (`window.webkit.messageHandlers.turnstile.postMessage(token)`); the
/// first non-empty text finishes the window, and so does closing it, without a token. The web engine
/// is loaded only when the first such window opens. It deletes itself once finished. Main thread.
class VerificationWindow final : public QObject {
  Q_OBJECT

 public:
  static constexpr const char* kHandlerName = "turnstile";

  using Completion = std::function<void(std::optional<QString> token)>;

  VerificationWindow(QQmlEngine& qml, QUrl url, Completion completion);
  ~VerificationWindow() override;

  /// Shows the window and starts loading the page. False when the web view could not be made; the
  /// completion has then been called without a token.
  bool present();

  /// The window, while it is open.
  [[nodiscard]] QWindow* window() const { return window_; }

  /// What the page posted.
  Q_INVOKABLE void post(const QVariant& message);

 private:
  void finish(std::optional<QString> token);
  bool eventFilter(QObject* watched, QEvent* event) override;

  QQmlEngine& qml_;
  QUrl url_;
  Completion completion_;
  QPointer<QWindow> window_;
  bool finished_ = false;
};

}  // namespace quorvane::engine::desktop
