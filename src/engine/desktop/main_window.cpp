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
  QGuiApplication::setQuitOnLastWindowClosed(true);
}

void hideAllWindows() {
  for (QWindow* window : QGuiApplication::topLevelWindows()) {
    if (!window->isVisible()) continue;
    hiddenWindows().append(window);
    window->hide();
  }
}

void restoreAllWindows() {
  QList<QPointer<QWindow>> windows = std::exchange(hiddenWindows(), {});
  for (QWindow* window : QGuiApplication::topLevelWindows()) {
    if (window->isVisible() && !window->flags().testFlag(Qt::Tool)) windows.append(window);
  }
  for (QWindow* window : windows) {
    if (window == nullptr) continue;
    if (window->windowStates().testFlag(Qt::WindowMinimized)) window->showNormal();
    window->show();
    window->raise();
    window->requestActivate();
  }
}

}  // namespace quorvane::engine::desktop
