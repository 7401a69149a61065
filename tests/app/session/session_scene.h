#pragma once

#include <gtest/gtest.h>

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <memory>

#include "app/session/viewer_session.h"

namespace quorvane::test {

/// Shows a piece of QML that imports the session screen in `window`, at `size`; null after a
/// failure, which the test is told of.
inline std::unique_ptr<QQuickItem> showScene(QQmlEngine& qml, QQuickWindow& window, const QByteArray& scene,
                                             QSize size) {
  qml.addImportPath(QStringLiteral("qrc:/qt/qml"));
  QQmlComponent component(&qml);
  component.setData(scene, QUrl(QStringLiteral("qrc:/session_scene.qml")));
  if (!component.isReady()) {
    ADD_FAILURE() << component.errorString().toStdString();
    return nullptr;
  }
  std::unique_ptr<QQuickItem> root(qobject_cast<QQuickItem*>(component.create()));
  if (!root) {
    ADD_FAILURE() << "the scene's root is not an item";
    return nullptr;
  }
  root->setParentItem(window.contentItem());
  window.resize(size);
  root->setSize(size);
  window.show();
  if (!QTest::qWaitForWindowExposed(&window)) ADD_FAILURE() << "the window was never shown";
  return root;
}

/// The centre, in the window, of the scene's item of that name; a failure of the test without one.
inline QPoint centreOf(QQuickItem* root, const char* name) {
  QQuickItem* found = root->findChild<QQuickItem*>(QString::fromLatin1(name));
  if (found == nullptr) {
    ADD_FAILURE() << "no " << name;
    return {};
  }
  return found->mapToScene({found->width() / 2, found->height() / 2}).toPoint();
}

/// The session of the scene's screen: the root, or the item named "screen".
inline app::ViewerSession* sessionOf(QQuickItem* root) {
  if (root == nullptr) return nullptr;
  QObject* screen =
      root->objectName() == "screen" ? root : root->findChild<QObject*>(QStringLiteral("screen"));
  return screen != nullptr ? screen->property("session").value<app::ViewerSession*>() : nullptr;
}

}  // namespace quorvane::test
