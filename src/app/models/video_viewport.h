#pragma once

#include <QPointF>
#include <QRectF>

namespace quorvane::app {

/// Fits the remote video into the view without distortion, centred, and maps view points to
/// fractions of the remote screen. Owned by one live session screen; main thread.
class VideoViewport {
 public:
  /// Ignored unless all four sizes are above 0.
  void updateLayout(int videoWidth, int videoHeight, double viewWidth, double viewHeight);
  /// Where the video stands in the view.
  [[nodiscard]] QRectF videoRect() const;
  /// The point as fractions of the video, each within 0..1.
  [[nodiscard]] QPointF screenToNormalized(QPointF point) const;

  [[nodiscard]] double viewWidth() const { return viewWidth_; }
  [[nodiscard]] double viewHeight() const { return viewHeight_; }
  [[nodiscard]] double videoWidth() const { return videoWidth_; }
  [[nodiscard]] double videoHeight() const { return videoHeight_; }
  [[nodiscard]] double baseOffsetX() const { return baseOffsetX_; }
  [[nodiscard]] double baseOffsetY() const { return baseOffsetY_; }
  [[nodiscard]] double fitWidth() const { return fitWidth_; }
  [[nodiscard]] double fitHeight() const { return fitHeight_; }
  [[nodiscard]] double zoom() const { return zoom_; }
  [[nodiscard]] double panX() const { return panX_; }
  [[nodiscard]] double panY() const { return panY_; }

 private:
  void clampOffsets();

  double viewWidth_ = 1;
  double viewHeight_ = 1;
  double videoWidth_ = 1920;
  double videoHeight_ = 1080;
  double baseOffsetX_ = 0;
  double baseOffsetY_ = 0;
  double fitWidth_ = 1;
  double fitHeight_ = 1;
  double zoom_ = 1;
  double panX_ = 0;
  double panY_ = 0;
};

}  // namespace quorvane::app
