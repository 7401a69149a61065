#include "app/design/motion.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace quorvane::app::design {
namespace {

constexpr double kRestTolerance = 1e-3;

}  // namespace

SpringDescription folmeSpring(double dampingRatio, double responseSeconds) {
  const double response = std::clamp(responseSeconds, 0.05, 2.0);
  const double ratio = std::clamp(dampingRatio, 0.1, 2.0);
  const double omega = 2 * std::numbers::pi / response;
  return {1, omega * omega, 2 * ratio * omega};
}

const SpringDescription& switchSpring() {
  static const SpringDescription spring = folmeSpring(0.6, 0.346);
  return spring;
}

const SpringDescription& desktopSpring() {
  static const SpringDescription spring = folmeSpring(0.94, 0.22);
  return spring;
}

const SpringDescription& trailingEdgeSpring() {
  static const SpringDescription spring = folmeSpring(0.96, 0.24);
  return spring;
}

// m x'' + c x' + k x = 0 for the displacement x from the target, with x(0) = start − target and
// x'(0) = velocity; the discriminant of the characteristic equation picks the closed form.
SpringSimulation::SpringSimulation(const SpringDescription& spring, double start, double target,
                                   double velocity)
    : target_(target) {
  const double m = spring.mass, c = spring.damping, k = spring.stiffness;
  const double x0 = start - target;
  const double discriminant = c * c - 4 * m * k;
  if (std::abs(discriminant) < 1e-9) {
    kind_ = Kind::Critical;
    r1_ = -c / (2 * m);
    c1_ = x0;
    c2_ = velocity - r1_ * x0;
  } else if (discriminant > 0) {
    kind_ = Kind::Over;
    r1_ = (-c - std::sqrt(discriminant)) / (2 * m);
    r2_ = (-c + std::sqrt(discriminant)) / (2 * m);
    c2_ = (velocity - r1_ * x0) / (r2_ - r1_);
    c1_ = x0 - c2_;
  } else {
    kind_ = Kind::Under;
    w_ = std::sqrt(-discriminant) / (2 * m);
    r1_ = -c / (2 * m);
    c1_ = x0;
    c2_ = (velocity - r1_ * x0) / w_;
  }
}

double SpringSimulation::position(double t) const {
  switch (kind_) {
    case Kind::Critical:
      return target_ + (c1_ + c2_ * t) * std::exp(r1_ * t);
    case Kind::Over:
      return target_ + c1_ * std::exp(r1_ * t) + c2_ * std::exp(r2_ * t);
    case Kind::Under:
      return target_ + std::exp(r1_ * t) * (c1_ * std::cos(w_ * t) + c2_ * std::sin(w_ * t));
  }
  return target_;
}

double SpringSimulation::velocity(double t) const {
  switch (kind_) {
    case Kind::Critical:
      return std::exp(r1_ * t) * (c2_ + r1_ * (c1_ + c2_ * t));
    case Kind::Over:
      return c1_ * r1_ * std::exp(r1_ * t) + c2_ * r2_ * std::exp(r2_ * t);
    case Kind::Under: {
      const double decay = std::exp(r1_ * t);
      return decay * ((c2_ * w_ + r1_ * c1_) * std::cos(w_ * t) + (r1_ * c2_ - c1_ * w_) * std::sin(w_ * t));
    }
  }
  return 0;
}

bool SpringSimulation::isDone(double t) const {
  return std::abs(position(t) - target_) < kRestTolerance && std::abs(velocity(t)) < kRestTolerance;
}

double pressScaleFor(const QSizeF& size) {
  constexpr double kUnlaidOut = 0.985;
  constexpr double kSmallControl = 160;
  double largest = std::max(size.width(), size.height());
  if (largest <= 0) return kUnlaidOut;
  largest = std::max(largest, kSmallControl);
  const double f = std::clamp(kSmallControl / largest, 0.35, 1.0);
  return std::clamp(1 - 0.02 * f, 0.98, 0.992);
}

double dialogBeginScale(const QSizeF& windowSize) {
  const double largest = std::max({windowSize.width(), windowSize.height(), 240.0});
  return std::max(0.85, 1 - 60 / largest);
}

double CubicCurve::transform(double t) const {
  if (t <= 0) return 0;
  if (t >= 1) return 1;
  const auto at = [](double p1, double p2, double s) {
    return 3 * p1 * (1 - s) * (1 - s) * s + 3 * p2 * (1 - s) * s * s + s * s * s;
  };
  double low = 0, high = 1;
  for (int step = 0; step < 40; ++step) {
    const double mid = (low + high) / 2;
    (at(a_, c_, mid) < t ? low : high) = mid;
  }
  return at(b_, d_, (low + high) / 2);
}

}  // namespace quorvane::app::design
