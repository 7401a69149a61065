#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickWindow>

#include "app/app_entry.h"

int main(int argc, char** argv) {
  QGuiApplication application(argc, argv);
  QQmlEngine qml;
  QQuickWindow window;
  window.setTitle(QStringLiteral("Quorvane"));
  window.resize(1180, 760);
  window.setMinimumSize({900, 620});
  quorvane::app::startApp(qml, window, {});
  window.show();
  return QGuiApplication::exec();
}
