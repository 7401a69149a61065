#include "app/models/video_viewport.h"

#include <algorithm>

namespace quorvane::app {

void VideoViewport::updateLayout(int videoWidth, int videoHeight, double viewWidth, double viewHeight) {
  if (videoWidth <= 0 || videoHeight <= 0 || !(viewWidth > 0) || !(viewHeight > 0)) return;
  viewWidth_ = viewWidth;
  viewHeight_ = viewHeight;
  videoWidth_ = videoWidth;
  videoHeight_ = videoHeight;
  const double scale = std::min(viewWidth_ / videoWidth_, viewHeight_ / videoHeight_);
  fitWidth_ = std::max(videoWidth_ * scale, 1.0);
  fitHeight_ = std::max(videoHeight_ * scale, 1.0);
  baseOffsetX_ = (viewWidth_ - fitWidth_) / 2;
  baseOffsetY_ = (viewHeight_ - fitHeight_) / 2;
  clampOffsets();
}

void VideoViewport::clampOffsets() {
  const double limitX = std::max((fitWidth_ * zoom_ - viewWidth_) / 2 + std::max(baseOffsetX_, 0.0), 0.0);
  const double limitY = std::max((fitHeight_ * zoom_ - viewHeight_) / 2 + std::max(baseOffsetY_, 0.0), 0.0);
  panX_ = std::clamp(panX_, -limitX, limitX);
  panY_ = std::clamp(panY_, -limitY, limitY);
}

QRectF VideoViewport::videoRect() const {
  const double width = fitWidth_ * zoom_;
  const double height = fitHeight_ * zoom_;
  return {baseOffsetX_ + (fitWidth_ - width) / 2 + panX_, baseOffsetY_ + (fitHeight_ - height) / 2 + panY_,
          width, height};
}

QPointF VideoViewport::screenToNormalized(QPointF point) const {
  const QRectF rect = videoRect();
  return {std::clamp((point.x() - rect.left()) / std::max(rect.width(), 1.0), 0.0, 1.0),
          std::clamp((point.y() - rect.top()) / std::max(rect.height(), 1.0), 0.0, 1.0)};
}

}  // namespace quorvane::app
