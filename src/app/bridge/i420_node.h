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

  /// Whether the window's renderer draws shaders on a graphics processor and takes textures of one
  /// 8-bit channel. A renderer that rasterises on the processor itself, as Mesa's llvmpipe does, spends
  /// more on this shader (about two cores at 1080p60) than converting to BGRA costs, so it is not used.
  [[nodiscard]] static bool canDraw(QQuickWindow& window);
  /// Lets `canDraw` say yes to a renderer that rasterises on the processor too, so that the shader
  /// can be checked on a machine without a graphics processor. Any thread, before the window draws.
  static void drawOnProcessorRasterisers();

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
