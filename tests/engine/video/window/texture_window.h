#pragma once

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <memory>

#include "app/bridge/external_texture_item.h"
#include "app/bridge/texture_registry.h"

namespace quorvane::engine {

/// A Qt Quick window whose one item shows a registered texture, as the viewer screen does.
class TextureWindow {
 public:
  TextureWindow(app::ExternalTexture& texture, QSize size) {
    app::TextureRegistry::setInstance(&registry);
    id = registry.registerTexture(&texture);
    window.resize(size);
    QQmlComponent component(&engine);
    component.setData(R"(
        import QtQuick
        import Quorvane.Bridge
        Rectangle {
            color: "black"
            property alias textureId: picture.textureId
            ExternalTextureItem { id: picture; objectName: "picture"; anchors.fill: parent }
        })",
                      QUrl());
    root.reset(qobject_cast<QQuickItem*>(component.create()));
    if (!root) throw std::runtime_error(component.errorString().toStdString());
    root->setParentItem(window.contentItem());
    root->setSize(size);
    root->setProperty("textureId", QVariant::fromValue(id));
    item = root->findChild<app::ExternalTextureItem*>("picture");
    window.show();
  }
  ~TextureWindow() {
    root.reset();
    registry.unregisterTexture(id);
    app::TextureRegistry::setInstance(nullptr);
  }

  /// Lets queued signals arrive, then renders the window once.
  QImage grab() {
    QCoreApplication::processEvents();
    return window.grabWindow();
  }

  app::TextureRegistry registry;
  QQmlEngine engine;
  QQuickWindow window;
  std::unique_ptr<QQuickItem> root;
  app::ExternalTextureItem* item = nullptr;
  int64_t id = 0;
};

}  // namespace quorvane::engine
