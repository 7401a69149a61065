#include "engine/desktop/main_window.h"

#include <QGuiApplication>
#include <QPointer>
#include <QQuickWindow>
#include <QScreen>

namespace quorvane::engine::desktop {
namespace {

constexpr QSize kContentSize(1180, 760);
constexpr QSize kMinimumSize(900, 620);

// What `hideAllWindows` put away, so that restoring brings back nothing else.
QList<QPointer<QWindow>>& hiddenWindows() {
  static QList<QPointer<QWindow>> windows;
  return windows;
}

// Closing the window quits, even while another window of ours, such as the corner panel, is still up;
// but only once the window's content has let it close, as it may keep the app running instead.
class QuitOnClose final : public QObject {
 public:
  explicit QuitOnClose(QWindow& window) : QObject(&window), window_(window) {
    window.installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* /*watched*/, QEvent* event) override {
    if (event->type() != QEvent::Close || answering_) return false;
    answering_ = true;
    QCoreApplication::sendEvent(&window_, event);
    answering_ = false;
    if (event->isAccepted()) {
      QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit, Qt::QueuedConnection);
    }
    return true;
  }

 private:
  QWindow& window_;
  bool answering_ = false;
};

}  // namespace

void setUpMainWindow(QQuickWindow& window) {
  window.setTitle(QStringLiteral("Quorvane"));
  window.resize(kContentSize);
  window.setMinimumSize(kMinimumSize);
  if (const QScreen* screen = window.screen()) {
    const QRect area = screen->availableGeometry();
    window.setPosition(area.x() + (area.width() - kContentSize.width()) / 2,
                       area.y() + (area.height() - kContentSize.height()) / 2);
  }
  new QuitOnClose(window);
}

void hideAllWindows() {
  for (QWindow* window : QGuiApplication::topLevelWindows()) {
    if (!window->isVisible()) continue;
    hiddenWindows().append(window);
    window->hide();
  }
}

void restoreAllWindows(QWindow* mainWindow) {
  QList<QPointer<QWindow>> windows = std::exchange(hiddenWindows(), {});
  if (mainWindow != nullptr && !windows.contains(mainWindow)) windows.append(mainWindow);
  for (QWindow* window : QGuiApplication::topLevelWindows()) {
    if (window->isVisible() && !window->flags().testFlag(Qt::Tool)) windows.append(window);
  }
  for (QWindow* window : windows) {
    if (window == nullptr || window->property(kNothingToShow).toBool()) continue;
    if (window->windowStates().testFlag(Qt::WindowMinimized)) window->showNormal();
    window->show();
    window->raise();
    window->requestActivate();
  }
}

}  // namespace quorvane::engine::desktop
