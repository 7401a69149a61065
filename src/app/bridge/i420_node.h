#pragma once

#include <QQuickWindow>
#include <QSGGeometryNode>

#include "app/bridge/picture_planes.h"

namespace quorvane::app {

class I420Material;

/// Draws an I420 picture into a rectangle: each plane a texture of one 8-bit channel, uploaded when
/// the picture changes, and a shader that converts BT.709 in the picture's range to RGB, filtered
/// linearly. For renderers with shaders only. Rendering thread.
class I420Node final : public QSGGeometryNode {
 public:
  I420Node();

  /// Whether the window's renderer draws shaders and takes textures of one 8-bit channel.
  [[nodiscard]] static bool canDraw(QQuickWindow& window);

  /// Uploaded with the next frame; the planes are kept until a later picture's upload has been queued.
  void setPicture(PicturePlanes picture);
  [[nodiscard]] QSize pictureSize() const { return size_; }
  void setRect(const QRectF& rect);

 private:
  QSGGeometry geometry_;
  I420Material* material_;  ///< Owned by the node.
  QSize size_;
};

}  // namespace quorvane::app
