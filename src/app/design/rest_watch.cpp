#include "app/design/rest_watch.h"

#include <QCoreApplication>
#include <QEvent>
#include <QQmlEngine>

namespace quorvane::app::design {

QvRest::QvRest() {
  check_.setSingleShot(true);
  connect(&check_, &QTimer::timeout, this, &QvRest::checkRest);
  sinceInput_.start();
  check_.start(restAfter_);
  if (QCoreApplication* application = QCoreApplication::instance(); application != nullptr)
    application->installEventFilter(this);
}

QvRest& QvRest::instance() {
  static auto* rest = new QvRest();  // Lives as long as the process; engines share it.
  return *rest;
}

QvRest* QvRest::create(QQmlEngine*, QJSEngine*) {
  QQmlEngine::setObjectOwnership(&instance(), QQmlEngine::CppOwnership);
  return &instance();
}

void QvRest::setRestAfter(std::chrono::milliseconds wait) {
  restAfter_ = wait;
  check_.stop();
  wake();
}

bool QvRest::isInput(const QObject* receiver, const QEvent* event) {
  // The toolkit hands each input to a window first; what items get is made from that.
  if (receiver == nullptr || !receiver->isWindowType()) return false;
  switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TabletPress:
    case QEvent::TabletMove:
      return true;
    default:
      return false;
  }
}

bool QvRest::eventFilter(QObject* watched, QEvent* event) {
  if (isInput(watched, event)) wake();
  return false;
}

void QvRest::wake() {
  // Input comes many times a second: the timer is armed again only when it runs out.
  sinceInput_.restart();
  if (!check_.isActive()) check_.start(restAfter_);
  if (awake_) return;
  awake_ = true;
  emit awakeChanged();
}

void QvRest::checkRest() {
  const std::chrono::milliseconds quiet{sinceInput_.elapsed()};
  if (quiet < restAfter_) {
    check_.start(restAfter_ - quiet);
    return;
  }
  if (!awake_) return;
  awake_ = false;
  emit awakeChanged();
}

}  // namespace quorvane::app::design
