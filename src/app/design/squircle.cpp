#include "app/design/squircle.h"

#include <algorithm>

#include "app/design/quorvane_colors.h"

namespace quorvane::app::design {
namespace {

/// How much farther from the corner point the curve starts than a circular corner would.
constexpr double kCornerReach = 1.1;
/// Where the handles sit along the corner's extent.
constexpr double kHandle = 0.643;
constexpr double kSmallestRadius = 0.01;

QRectF shrunk(const QRectF& rect, double by) {
  return rect.adjusted(by, by, -by, -by);
}

}  // namespace

QPainterPath squirclePath(const QRectF& rect, double radius, bool topOnly) {
  QPainterPath path;
  const double width = rect.width();
  const double height = rect.height();
  if (width <= 0 || height <= 0) return path;
  const double half = std::min(width, height) / 2;
  const double r = std::clamp(radius, 0.0, half);
  if (r <= kSmallestRadius) {
    path.addRect(rect);
    return path;
  }
  const double e = std::min(kCornerReach * r, half);
  const double k = kHandle * e;
  const double left = rect.left(), top = rect.top(), right = rect.right(), bottom = rect.bottom();
  path.moveTo(left + e, top);
  path.lineTo(right - e, top);
  path.cubicTo(right - e + k, top, right, top + e - k, right, top + e);
  if (topOnly) {
    path.lineTo(right, bottom);
    path.lineTo(left, bottom);
  } else {
    path.lineTo(right, bottom - e);
    path.cubicTo(right, bottom - e + k, right - e + k, bottom, right - e, bottom);
    path.lineTo(left + e, bottom);
    path.cubicTo(left + e - k, bottom, left, bottom - e + k, left, bottom - e);
  }
  path.lineTo(left, top + e);
  path.cubicTo(left, top + e - k, left + e - k, top, left + e, top);
  path.closeSubpath();
  return path;
}

QPainterPath leftRoundedPath(const QRectF& rect, double radius) {
  QPainterPath path;
  if (rect.width() <= 0 || rect.height() <= 0) return path;
  const double r = std::clamp(radius, 0.0, std::min(rect.width(), rect.height()) / 2);
  path.moveTo(rect.left() + r, rect.top());
  path.lineTo(rect.right(), rect.top());
  path.lineTo(rect.right(), rect.bottom());
  path.lineTo(rect.left() + r, rect.bottom());
  path.arcTo(QRectF(rect.left(), rect.bottom() - 2 * r, 2 * r, 2 * r), 270, -90);
  path.lineTo(rect.left(), rect.top() + r);
  path.arcTo(QRectF(rect.left(), rect.top(), 2 * r, 2 * r), 180, -90);
  path.closeSubpath();
  return path;
}

QPainterPath SquircleBorder::outerPath(const QRectF& rect) const {
  return squirclePath(rect, radius, topOnly);
}

QPainterPath SquircleBorder::innerPath(const QRectF& rect) const {
  return squirclePath(side.width > 0 ? shrunk(rect, side.width) : rect, radius, topOnly);
}

QPainterPath SquircleBorder::strokePath(const QRectF& rect) const {
  if (side.width <= 0) return {};
  return squirclePath(shrunk(rect, side.width / 2), radius, topOnly);
}

SquircleBorder SquircleBorder::scaled(double t) const {
  return {radius * t, topOnly, {side.color, std::max(0.0, side.width * t)}};
}

SquircleBorder lerp(const SquircleBorder& a, const SquircleBorder& b, double t) {
  const auto mix = [t](double from, double to) { return from + (to - from) * t; };
  SquircleBorder result;
  result.radius = mix(a.radius, b.radius);
  result.topOnly = t >= 0.5 ? b.topOnly : a.topOnly;
  result.side.color = lerpColor(a.side.color, b.side.color, t);
  result.side.width = std::max(0.0, mix(a.side.width, b.side.width));
  return result;
}

double hairlineWidth(std::optional<double> devicePixelRatio) {
  constexpr double kAssumedRatio = 2;
  const double ratio = std::clamp(devicePixelRatio.value_or(kAssumedRatio), 1.0, 4.0);
  return std::clamp(1 / ratio, 0.35, 1.0);
}

}  // namespace quorvane::app::design
