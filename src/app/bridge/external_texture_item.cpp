/*
 * Turns a registry signal into a drawn picture in two steps. On the main thread a new frame or id
 * only sets `pictureChanged_` and asks for an update; `updatePaintNode` then fetches the picture
 * through `showNewest` and places it with `fitted`. The node is either an `I420Node` or a plain
 * texture node, and is kept between pictures while the kind stays the same.
 */
#include "app/bridge/external_texture_item.h"

#include <QQuickWindow>
#include <QSGSimpleTextureNode>

#include "app/bridge/i420_node.h"
#include "app/bridge/texture_registry.h"

namespace quorvane::app {

ExternalTextureItem::ExternalTextureItem(QQuickItem* parent) : QQuickItem(parent) {
  setFlag(ItemHasContents);
  // The connection is tried only here, so the registry has to be set before the item is made.
  if (TextureRegistry* registry = TextureRegistry::instance())
    connect(registry, &TextureRegistry::frameAvailable, this, &ExternalTextureItem::onFrameAvailable);
}

void ExternalTextureItem::setTextureId(qint64 id) {
  if (id == textureId_) return;
  textureId_ = id;
  // The new texture's current picture is fetched at once, without waiting for its next frame
  // signal.
  pictureChanged_ = true;
  update();
  emit textureIdChanged();
}

void ExternalTextureItem::onFrameAvailable(qint64 id) {
  if (id != textureId_) return;
  pictureChanged_ = true;
  update();
}

void ExternalTextureItem::geometryChange(const QRectF& now, const QRectF& before) {
  QQuickItem::geometryChange(now, before);
  // `pictureChanged_` stays as it is, so a mere resize moves the existing node and fetches
  // nothing.
  if (now.size() != before.size()) update();
}

QSGNode* ExternalTextureItem::updatePaintNode(QSGNode* old, UpdatePaintNodeData*) {
  if (pictureChanged_) {
    pictureChanged_ = false;
    old = showNewest(old);
  }
  if (!old) {
    pictureSize_ = {};
    return nullptr;
  }
  if (auto* planes = dynamic_cast<I420Node*>(old)) {
    pictureSize_ = planes->pictureSize();
    planes->setRect(fitted(pictureSize_));
  } else {
    auto* plain = static_cast<QSGSimpleTextureNode*>(old);
    pictureSize_ = plain->texture()->textureSize();
    plain->setRect(fitted(pictureSize_));
  }
  return old;
}

// A 1920x1080 picture in an 800x600 item scales to 800x450 and lies at (0, 75), leaving equal
// bands above and below.
QRectF ExternalTextureItem::fitted(QSizeF picture) const {
  const QSizeF scaled = picture.scaled(size(), Qt::KeepAspectRatio);
  return {QPointF((width() - scaled.width()) / 2, (height() - scaled.height()) / 2), scaled};
}

QSGNode* ExternalTextureItem::showNewest(QSGNode* old) {
  TextureRegistry* registry = TextureRegistry::instance();
  ExternalTexture* texture = registry ? registry->texture(textureId_) : nullptr;
  // Where no shader can draw the planes (the software renderer draws none), the picture comes as
  // BGRA, which an I420 picture becomes once.
  PicturePlanes picture;
  if (texture) {
    picture = I420Node::canDraw(*window()) ? texture->copyLatestPlanes()
                                           : PicturePlanes::fromImage(texture->copyLatestPicture());
  }
  if (picture.isNull()) {
    // The scene graph leaves a node that is not returned to this function, so it has to be deleted
    // here.
    delete old;
    return nullptr;
  }
  ++picturesShown_;
  if (picture.layout == PicturePlanes::Layout::I420) {
    auto* node = dynamic_cast<I420Node*>(old);
    if (!node) {
      delete old;
      node = new I420Node;
    }
    node->setPicture(std::move(picture));
    return node;
  }
  auto* node = dynamic_cast<QSGSimpleTextureNode*>(old);
  if (!node) {
    delete old;
    node = new QSGSimpleTextureNode;
    // Each picture gets a new texture, so the node must own it for `setTexture` to free the one
    // before.
    node->setOwnsTexture(true);
    node->setFiltering(QSGTexture::Linear);
  }
  node->setTexture(window()->createTextureFromImage(picture.toImage()));
  return node;
}

}  // namespace quorvane::app
