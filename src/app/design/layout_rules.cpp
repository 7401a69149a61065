/*
 * Computes the layout and motion geometry of the controls as free functions of their arguments.
 * The scroll functions form a chain: scrollThumb gives a fraction and a position,
 * scrollThumbHeight turns the fraction into a height, and scrollThumbTop and scrollDragOffset need
 * that height. Most of the rest stand alone.
 */
#include "app/design/layout_rules.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>

namespace quorvane::app::design {

bool isTablet(const QSizeF& size) {
  constexpr double kTabletWidth = 840, kPhoneWidth = 600, kPortraitRatio = 1.2;
  if (size.width() >= kTabletWidth) return true;
  if (size.width() < kPhoneWidth) return false;
  // Between the two widths the shape decides: 700 x 800 has a ratio of 1.14 and counts as a
  // tablet, 700 x 900 has 1.29 and does not.
  return size.height() / std::max(size.width(), 1.0) < kPortraitRatio;
}

bool isWideDesktop(const QSizeF& size) {
  return size.width() >= 1200;
}

IndicatorSpan indicatorSpan(double lead, double trail, int segments) {
  const double last = std::max(segments - 1, 0);
  const double a = std::clamp(lead, 0.0, last);
  const double b = std::clamp(trail, 0.0, last);
  const double lo = std::min(a, b), hi = std::max(a, b);
  return {lo, hi - lo + 1};
}

double indicatorRadius(double trackRadius, double leftPadding) {
  return std::clamp(trackRadius - leftPadding, 8.0, 24.0);
}

double switchThumbLeft(double position) {
  return std::clamp(position * kSwitchTravel + 4, 2.0, 27.0);
}

std::vector<QPointF> sparklinePoints(std::span<const double> values, const QSizeF& size) {
  constexpr double kLeastSpan = 4, kInset = 1.5, kHeadroom = 3;
  if (values.size() < 2 || size.isEmpty()) return {};
  const auto [low, high] = std::minmax_element(values.begin(), values.end());
  // The least span prevents a division by zero on a flat series and keeps small jitter small: 20
  // and 21 differ by a quarter of the height, not all of it.
  const double span = std::max(*high - *low, kLeastSpan);
  const double h = std::max(size.height() - kHeadroom, 1.0);
  const double step = size.width() / static_cast<double>(values.size() - 1);
  std::vector<QPointF> points;
  points.reserve(values.size());
  for (std::size_t i = 0; i < values.size(); ++i) {
    const double e = std::clamp((values[i] - *low) / span, 0.0, 1.0);
    // Y grows downwards, so larger values are subtracted. The inset is half the headroom, which
    // leaves 1.5 free at both the top and the bottom.
    points.emplace_back(step * static_cast<double>(i), size.height() - kInset - e * h);
  }
  return points;
}

double shakeOffset(double v) {
  // Two full swings as v goes from 0 to 1, with the reach of 5 shrinking linearly so it ends at
  // rest; v = 0.125 gives 4.375.
  return std::sin(v * 4 * std::numbers::pi) * 5 * (1 - v);
}

// maxExtent is the scrollable distance, not the content length, hence the sum: a viewport of 400
// with 1200 to scroll gives 0.25.
std::optional<ScrollThumb> scrollThumb(double offset, double maxExtent, double viewport) {
  if (maxExtent <= 0) return std::nullopt;
  return ScrollThumb{std::clamp(viewport / (maxExtent + viewport), 0.1, 0.85),
                     std::clamp(offset / maxExtent, 0.0, 1.0)};
}

double scrollThumbHeight(double fraction, double stripHeight) {
  return std::max(fraction * stripHeight, 28.0);
}

double scrollThumbTop(double position, double stripHeight, double thumbHeight) {
  return (stripHeight - thumbHeight) * position;
}

// Inverse of scrollThumbTop: with a strip of 400, a thumb of 100 and an extent of 1200, dragging
// by 30 of the 300 travel scrolls by 120. The least travel of 1 avoids dividing by zero when the
// thumb fills the strip.
double scrollDragOffset(double offset, double dy, double stripHeight, double thumbHeight, double maxExtent) {
  if (maxExtent <= 0) return offset;
  const double travel = std::max(stripHeight - thumbHeight, 1.0);
  return std::clamp(offset + dy / travel * maxExtent, 0.0, maxExtent);
}

DragOutcome switchDragEnd(double position, bool value) {
  const bool wanted = position >= 0.5;
  // Ask is set only when the drag ends on the other side: position 0.7 with value true wants true
  // and asks nothing.
  return {wanted, wanted != value};
}

QRectF arcRect(const QRectF& begin, const QRectF& end, double t) {
  const double angle = std::clamp(t, 0.0, 1.0) * std::numbers::pi / 2;
  const QPointF from = begin.center(), to = end.center();
  // The longer leg of the move leads, so a flight to a far corner sweeps instead of cutting across.
  const bool sideways = std::abs(to.x() - from.x()) >= std::abs(to.y() - from.y());
  // Sine starts fast and one minus cosine starts slowly, which bends the path into a quarter
  // ellipse. Halfway they are 0.71 and 0.29, so a move by (200, 100) has covered about (141, 29).
  const double lead = std::sin(angle), follow = 1 - std::cos(angle);
  const QPointF centre(from.x() + (to.x() - from.x()) * (sideways ? lead : follow),
                       from.y() + (to.y() - from.y()) * (sideways ? follow : lead));
  // The size uses t unclamped, so an overshooting curve still stretches the rectangle while its
  // centre stays at the end point.
  const auto mix = [t](double a, double b) { return a + (b - a) * t; };
  const QSizeF size(mix(begin.width(), end.width()), mix(begin.height(), end.height()));
  return {QPointF(centre.x() - size.width() / 2, centre.y() - size.height() / 2), size};
}

}  // namespace quorvane::app::design
