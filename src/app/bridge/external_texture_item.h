#pragma once

#include <QtQml/qqmlregistration.h>

#include <QQuickItem>
#include <atomic>

namespace quorvane::app {

/// Shows the picture of a texture in the registry through the scene graph, scaled to fit and centred:
/// an I420 picture through a shader of its own, a BGRA one (and every picture under the software
/// renderer) as a plain texture.
/// It repaints only when the registry says that the texture has a new picture, so nothing is drawn at
/// rest. Main thread, apart from the scene graph's own calls.
class ExternalTextureItem : public QQuickItem {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(qint64 textureId READ textureId WRITE setTextureId NOTIFY textureIdChanged)

 public:
  explicit ExternalTextureItem(QQuickItem* parent = nullptr);

  [[nodiscard]] qint64 textureId() const { return textureId_; }
  void setTextureId(qint64 id);

  /// Pictures handed to the scene graph so far. Any thread.
  [[nodiscard]] int picturesShown() const { return picturesShown_; }
  /// Where the last picture drawn lies in the item; empty before the first. Main thread.
  [[nodiscard]] QRectF pictureRect() const {
    return pictureSize_.isEmpty() ? QRectF() : fitted(pictureSize_);
  }

 signals:
  void textureIdChanged();

 protected:
  QSGNode* updatePaintNode(QSGNode* old, UpdatePaintNodeData* data) override;
  void geometryChange(const QRectF& now, const QRectF& before) override;

 private:
  void onFrameAvailable(qint64 id);
  /// The node that shows the newest picture, made of `old` where it can be; null without a picture.
  QSGNode* showNewest(QSGNode* old);
  /// Where a picture of that size lies: as large as fits, centred.
  [[nodiscard]] QRectF fitted(QSizeF picture) const;

  static constexpr qint64 kNoTexture = -1;

  qint64 textureId_ = kNoTexture;
  bool pictureChanged_ = false;  ///< Read on the rendering thread while the main thread waits.
  QSizeF pictureSize_;           ///< Written on the rendering thread while the main thread waits.
  std::atomic<int> picturesShown_ = 0;
};

}  // namespace quorvane::app
