#include "app/app_entry.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

#include "app/bridge/texture_registry.h"

namespace quorvane::app {

void startApp(QQmlEngine& qml, QQuickWindow& window, EngineBridge bridge) {
  TextureRegistry::setInstance(bridge.textures);
  qml.addImportPath(QStringLiteral("qrc:/qt/qml"));
  // The root view takes this place once the start-up sequence exists.
  QQmlComponent placeholder(&qml);
  placeholder.setData("import QtQuick\nItem {}", QUrl());
  auto* root = qobject_cast<QQuickItem*>(placeholder.create());
  root->setParentItem(window.contentItem());
  root->setParent(&window);
}

}  // namespace quorvane::app
