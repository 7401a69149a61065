#pragma once

#include <QColor>
#include <QPainterPath>
#include <QRectF>
#include <optional>

namespace quorvane::app::design {

/// The outline of a squircle border, drawn inside the edge. A width of 0 draws nothing.
struct BorderSide {
  QColor color = Qt::transparent;
  double width = 0;

  friend bool operator==(const BorderSide&, const BorderSide&) = default;
};

/// A rounded shape with continuous corners: nearly every rounded surface is one. A value.
struct SquircleBorder {
  double radius = 0;
  bool topOnly = false;  ///< Only the top corners are rounded (sheets).
  BorderSide side;

  [[nodiscard]] QPainterPath outerPath(const QRectF& rect) const;
  /// The path of `rect` shrunk by the side's width.
  [[nodiscard]] QPainterPath innerPath(const QRectF& rect) const;
  /// Where the side's stroke runs: `rect` shrunk by half its width.
  [[nodiscard]] QPainterPath strokePath(const QRectF& rect) const;
  [[nodiscard]] SquircleBorder scaled(double t) const;

  friend bool operator==(const SquircleBorder&, const SquircleBorder&) = default;
};

/// The blend from `a` to `b`: radius and side move linearly, `topOnly` flips at the midpoint.
[[nodiscard]] SquircleBorder lerp(const SquircleBorder& a, const SquircleBorder& b, double t);

/// The squircle path of `rect`, clockwise from the top edge: four lines and four cubic corners (two
/// when `topOnly`). Empty for an empty rectangle, a plain rectangle for a radius of 0.01 or less.
[[nodiscard]] QPainterPath squirclePath(const QRectF& rect, double radius, bool topOnly = false);

/// A rectangle whose left corners are circular arcs of `radius` and whose right corners are square.
[[nodiscard]] QPainterPath leftRoundedPath(const QRectF& rect, double radius);

/// The width of a thin outline for a device pixel ratio (2 when the view reports none).
[[nodiscard]] double hairlineWidth(std::optional<double> devicePixelRatio);

}  // namespace quorvane::app::design
