#pragma once

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <optional>
#include <span>
#include <vector>

namespace quorvane::app::design {

/// Breakpoints of the window's logical size.
[[nodiscard]] bool isTablet(const QSizeF& size);
[[nodiscard]] bool isWideDesktop(const QSizeF& size);

/// The segmented control's indicator, in segments: it starts at `first` and spans `count` segments.
struct IndicatorSpan {
  double first = 0;
  double count = 1;
};
[[nodiscard]] IndicatorSpan indicatorSpan(double lead, double trail, int segments);
/// The indicator's corner radius inside a track of `radius` with `padding` on the left.
[[nodiscard]] double indicatorRadius(double trackRadius, double leftPadding);

/// The switch thumb's left edge for a thumb position (0 off, 1 on; springs may overshoot).
[[nodiscard]] double switchThumbLeft(double position);
inline constexpr double kSwitchTravel = 21;

/// The latency sparkline's points in a box of `size`; none for fewer than two values.
[[nodiscard]] std::vector<QPointF> sparklinePoints(std::span<const double> values, const QSizeF& size);

/// How far the error shake moves its child at animation value `v` (0..1).
[[nodiscard]] double shakeOffset(double v);

/// The overlay scroll bar's thumb.
struct ScrollThumb {
  double fraction = 0.25;  ///< Of the strip's height.
  double position = 0;     ///< 0 at the top, 1 at the bottom.
};
/// None when the content does not scroll.
[[nodiscard]] std::optional<ScrollThumb> scrollThumb(double offset, double maxExtent, double viewport);
[[nodiscard]] double scrollThumbHeight(double fraction, double stripHeight);
[[nodiscard]] double scrollThumbTop(double position, double stripHeight, double thumbHeight);
/// The scroll offset after dragging the thumb by `dy`.
[[nodiscard]] double scrollDragOffset(double offset, double dy, double stripHeight, double thumbHeight,
                                      double maxExtent);

/// The switch's answer to the end of a drag: the wanted value, and whether the owner is asked.
struct DragOutcome {
  bool wanted = false;
  bool ask = false;
};
[[nodiscard]] DragOutcome switchDragEnd(double position, bool value);

/// The rectangle of a shared-element flight at progress t: the size changes linearly while the
/// centre travels on a quarter arc, first mostly sideways and then mostly along the other axis.
[[nodiscard]] QRectF arcRect(const QRectF& begin, const QRectF& end, double t);

}  // namespace quorvane::app::design
