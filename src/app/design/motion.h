#pragma once

#include <QSizeF>

namespace quorvane::app::design {

/// A damped spring as mass, stiffness and damping.
struct SpringDescription {
  double mass = 1;
  double stiffness = 0;
  double damping = 0;
};

/// The spring of a damping ratio and a response time in seconds (clamped into 0.1..2 and 0.05..2).
[[nodiscard]] SpringDescription folmeSpring(double dampingRatio, double responseSeconds);
[[nodiscard]] const SpringDescription& switchSpring();
[[nodiscard]] const SpringDescription& desktopSpring();
/// The trailing edge of the segmented control's indicator.
[[nodiscard]] const SpringDescription& trailingEdgeSpring();

/// A spring moving a value from `start` with `velocity` (units per second) towards `target`.
/// Pure: asked for a time since its start, it answers where the value is.
class SpringSimulation {
 public:
  SpringSimulation(const SpringDescription& spring, double start, double target, double velocity = 0);

  [[nodiscard]] double position(double seconds) const;
  [[nodiscard]] double velocity(double seconds) const;
  /// At rest: within a thousandth of the target and slower than a thousandth per second.
  [[nodiscard]] bool isDone(double seconds) const;
  [[nodiscard]] double target() const { return target_; }

 private:
  enum class Kind { Critical, Over, Under };
  Kind kind_;
  double target_;
  // Displacement from the target x(t) in one of the three closed forms.
  double r1_ = 0, r2_ = 0, c1_ = 0, c2_ = 0, w_ = 0;
};

/// The scale a pressed control of `size` shrinks to: 0.98 for small, 0.992 for large controls, and
/// 0.985 before it was laid out.
[[nodiscard]] double pressScaleFor(const QSizeF& size);

/// The scale a dialog grows from in a window of `size`.
[[nodiscard]] double dialogBeginScale(const QSizeF& windowSize);

/// A cubic Bézier easing curve through (0, 0), (a, b), (c, d) and (1, 1).
class CubicCurve {
 public:
  constexpr CubicCurve(double a, double b, double c, double d) : a_(a), b_(b), c_(c), d_(d) {}
  [[nodiscard]] double transform(double t) const;

 private:
  double a_, b_, c_, d_;
};

inline constexpr CubicCurve kEnterCurve{0.22, 1, 0.36, 1};
inline constexpr CubicCurve kExitCurve{0.32, 0, 0.67, 0};

}  // namespace quorvane::app::design
