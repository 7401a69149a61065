/*
 * Shows a web page in its own window and completes once, with the token the page posts or with
 * nothing if the user closes the window. A script put in before the page loads gives it a message
 * handler, which passes strings over the web channel to `post`. A posted token, a close and a
 * failed creation all end in `finish`, which takes the window down, calls the completion and
 * schedules this object's own deletion.
 */
#include "engine/desktop/verification_window.h"

#include <QFile>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QScreen>
#include <QWebChannel>
#include <QWindow>

namespace quorvane::engine::desktop {
namespace {

// Loaded from text so that the web engine's module is only read when a window opens.
constexpr const char* kWindowQml = R"(
import QtQuick
import QtQuick.Window
import QtWebEngine
import QtWebChannel

Window {
    id: root
    required property url pageUrl
    required property string bridgeScript
    width: 420
    height: 460
    minimumWidth: 420
    maximumWidth: 420
    minimumHeight: 460
    maximumHeight: 460
    flags: Qt.Dialog | Qt.WindowTitleHint | Qt.WindowCloseButtonHint
    title: "Quorvane 人机安全验证"

    property alias channel: channel

    WebChannel { id: channel }

    // A page that has not loaded within a minute stops loading; the window stays for the user to close.
    Timer {
        interval: 60000
        running: true
        onTriggered: if (view.loading) view.stop()
    }

    WebEngineView {
        id: view
        anchors.fill: parent
        webChannel: channel
        // The handler goes in before the page loads, so that it is there for the page's first script.
        Component.onCompleted: {
            view.userScripts.collection = [{
                name: "turnstile-bridge",
                sourceCode: root.bridgeScript,
                injectionPoint: WebEngineScript.DocumentCreation,
                worldId: WebEngineScript.MainWorld,
                runsOnSubFrames: false
            }]
            view.url = root.pageUrl
        }
    }
}
)";

// Gives the page the handler it posts to, queuing what it posts until the channel is up.
constexpr const char* kHandlerScript = R"(
(function () {
  var pending = [];
  var native = null;
  var handler = { postMessage: function (body) { if (native) native.post(body); else pending.push(body); } };
  window.webkit = window.webkit || {};
  window.webkit.messageHandlers = window.webkit.messageHandlers || {};
  window.webkit.messageHandlers.turnstile = handler;
  new QWebChannel(qt.webChannelTransport, function (channel) {
    native = channel.objects.turnstile;
    pending.splice(0).forEach(function (body) { native.post(body); });
  });
})();
)";

// The library goes first because the handler script uses its `QWebChannel` at once. If the library
// cannot be opened, the script is empty and the page gets no handler.
QString bridgeScript() {
  QFile library(QStringLiteral(":/qtwebchannel/qwebchannel.js"));
  if (!library.open(QIODevice::ReadOnly)) return {};
  return QString::fromUtf8(library.readAll()) + QString::fromUtf8(kHandlerScript);
}

}  // namespace

VerificationWindow::VerificationWindow(QQmlEngine& qml, QUrl url, Completion completion)
    : qml_(qml), url_(std::move(url)), completion_(std::move(completion)) {}

// If `finish` has not run, the window is still removed here, but the completion is not called.
VerificationWindow::~VerificationWindow() {
  if (window_ != nullptr) window_->deleteLater();
}

bool VerificationWindow::present() {
  QQmlComponent component(&qml_);
  component.setData(kWindowQml, QUrl(QStringLiteral("qrc:/quorvane/VerificationWindow.qml")));
  // Qt 6.4 crashes when a component that is not ready is made with initial properties.
  QObject* made =
      !component.isReady()
          ? nullptr
          : component.createWithInitialProperties(
                {{QStringLiteral("pageUrl"), url_}, {QStringLiteral("bridgeScript"), bridgeScript()}});
  auto* window = qobject_cast<QWindow*>(made);
  auto* channel =
      made == nullptr ? nullptr : qobject_cast<QWebChannel*>(made->property("channel").value<QObject*>());
  // Both are needed: without the channel the page could be shown but its token would never arrive.
  if (window == nullptr || channel == nullptr) {
    qWarning("The verification window cannot be shown: %s", qPrintable(component.errorString()));
    delete made;
    // The completion runs before `present` returns false, and this object is already due for
    // deletion, so the caller must not use it later.
    finish(std::nullopt);
    return false;
  }
  window_ = window;
  // The handler script looks this object up as `turnstile`, so `kHandlerName` has to match. It is
  // registered before control returns to the event loop, where the page's channel connects.
  channel->registerObject(QString::fromLatin1(kHandlerName), this);
  window->installEventFilter(this);
  if (const QScreen* screen = window->screen()) {
    window->setPosition(screen->availableGeometry().center() -
                        QPoint(window->width() / 2, window->height() / 2));
  }
  window->show();
  window->raise();
  window->requestActivate();
  return true;
}

// Called from the page. Anything but a non-empty string is ignored, and the window stays open for
// another try.
void VerificationWindow::post(const QVariant& message) {
  if (message.typeId() != QMetaType::QString) return;
  const QString token = message.toString();
  if (token.isEmpty()) return;
  // Queued so that the channel's call returns before `finish` takes down the window it came from.
  // The token is copied into the lambda.
  QMetaObject::invokeMethod(
      this, [this, token] { finish(token); }, Qt::QueuedConnection);
}

bool VerificationWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == window_ && event->type() == QEvent::Close) finish(std::nullopt);
  // Not swallowed, so the window goes on to handle its own close.
  return false;
}

// The first outcome wins: a close that follows a token changes nothing. As this ends in
// `deleteLater`, the object must be made with `new` and have no other owner that deletes it.
void VerificationWindow::finish(std::optional<QString> token) {
  if (finished_) return;
  finished_ = true;
  if (window_ != nullptr) {
    // Taken off before closing, so this close does not come back as a cancel by the user.
    window_->removeEventFilter(this);
    window_->close();
    window_->deleteLater();
    window_ = nullptr;
  }
  if (completion_) std::exchange(completion_, nullptr)(std::move(token));
  deleteLater();
}

}  // namespace quorvane::engine::desktop
