#include "app/bridge/external_texture_item.h"

#include <QQuickWindow>
#include <QSGSimpleTextureNode>

#include "app/bridge/texture_registry.h"

namespace quorvane::app {

ExternalTextureItem::ExternalTextureItem(QQuickItem* parent) : QQuickItem(parent) {
  setFlag(ItemHasContents);
  if (TextureRegistry* registry = TextureRegistry::instance())
    connect(registry, &TextureRegistry::frameAvailable, this, &ExternalTextureItem::onFrameAvailable);
}

void ExternalTextureItem::setTextureId(qint64 id) {
  if (id == textureId_) return;
  textureId_ = id;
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
  if (now.size() != before.size()) update();
}

QSGNode* ExternalTextureItem::updatePaintNode(QSGNode* old, UpdatePaintNodeData*) {
  auto* node = static_cast<QSGSimpleTextureNode*>(old);
  if (pictureChanged_) {
    pictureChanged_ = false;
    TextureRegistry* registry = TextureRegistry::instance();
    ExternalTexture* texture = registry ? registry->texture(textureId_) : nullptr;
    const QImage picture = texture ? texture->copyLatestPicture() : QImage();
    if (picture.isNull()) {
      delete node;
      return nullptr;
    }
    if (!node) {
      node = new QSGSimpleTextureNode;
      node->setOwnsTexture(true);
      node->setFiltering(QSGTexture::Linear);
    }
    node->setTexture(window()->createTextureFromImage(picture));
    ++picturesShown_;
  }
  if (!node) return nullptr;
  const QSizeF picture = node->texture()->textureSize();
  const QSizeF fitted = picture.scaled(size(), Qt::KeepAspectRatio);
  node->setRect(QRectF(QPointF((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted));
  return node;
}

}  // namespace quorvane::app
