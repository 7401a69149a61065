/*
 * Gives QML access to the design rules, curves and springs through static methods without state.
 * Plain numbers from QML are packed into the C++ argument types, passed to the free functions of
 * the design namespace, and struct results are unpacked into maps. QML finds the map entries by
 * their string keys, so a renamed key breaks bindings without a compile error here. A few small
 * rules, such as the shadows, the texture size and the morph, are worked out in place.
 */
#include "app/design/design_api.h"

#include <QColor>
#include <cmath>
#include <numbers>

#include "app/design/layout_rules.h"
#include "app/design/motion.h"
#include "app/design/squircle.h"

namespace quorvane::app::design {

// The design:: prefix reaches the free function; without it the name would resolve to this member,
// which hides it. The same holds for the other forwarding methods that share a name with their
// rule.
double QvMotion::pressScaleFor(double width, double height) {
  return design::pressScaleFor({width, height});
}
double QvMotion::dialogBeginScale(double width, double height) {
  return design::dialogBeginScale({width, height});
}
double QvMotion::enter(double t) {
  return kEnterCurve.transform(t);
}
double QvMotion::exit(double t) {
  return kExitCurve.transform(t);
}

double QvMotion::easeIn(double t) {
  return CubicCurve(0.42, 0, 1, 1).transform(t);
}
double QvMotion::easeInCubic(double t) {
  return CubicCurve(0.55, 0.055, 0.675, 0.19).transform(t);
}
double QvMotion::fastOutSlowIn(double t) {
  return CubicCurve(0.4, 0, 0.2, 1).transform(t);
}

QVariantMap QvMotion::folmeSpring(double dampingRatio, double response) {
  const SpringDescription spring = design::folmeSpring(dampingRatio, response);
  return {{"mass", spring.mass}, {"stiffness", spring.stiffness}, {"damping", spring.damping}};
}

bool Responsive::isTablet(double width, double height) {
  return design::isTablet({width, height});
}
// The height is passed as 0 because the wide-desktop rule reads only the width.
bool Responsive::isWideDesktop(double width) {
  return design::isWideDesktop({width, 0});
}

// Colours are 0xAARRGGBB: black at 0x4A (about 29%) on dark and 0x14 (about 8%) on light. The
// result stays a list even with one shadow, so callers handle it as a set.
QVariantList QvGlassShadows::high(bool dark) {
  return {QVariantMap{
      {"color", QColor::fromRgba(dark ? 0x4A000000 : 0x14000000)}, {"x", 0}, {"y", 10}, {"blur", 64}}};
}

QVariantList QvGlassShadows::floating(bool dark) {
  return {QVariantMap{
      {"color", QColor::fromRgba(dark ? 0x2E000000 : 0x0F000000)}, {"x", 0}, {"y", 4}, {"blur", 24}}};
}

double QvHairline::widthFor(double devicePixelRatio) {
  // Zero, negative and NaN ratios all fail the comparison and go on as "no ratio", leaving the
  // fallback to hairlineWidth.
  return hairlineWidth(devicePixelRatio > 0 ? std::optional(devicePixelRatio) : std::nullopt);
}

QVariantMap QvGeometry::indicatorSpan(double lead, double trail, int segments) {
  const IndicatorSpan span = design::indicatorSpan(lead, trail, segments);
  return {{"first", span.first}, {"count", span.count}};
}

double QvGeometry::indicatorRadius(double trackRadius, double leftPadding) {
  return design::indicatorRadius(trackRadius, leftPadding);
}

int QvGeometry::clampIndex(int index, int count) {
  // The inner max keeps the upper bound from falling to -1 when count is 0, since std::clamp needs
  // low <= high. Index 5 of 3 gives 2; an empty list gives 0, which is then not a valid element.
  return std::clamp(index, 0, std::max(count - 1, 0));
}
double QvGeometry::switchThumbLeft(double position) {
  return design::switchThumbLeft(position);
}
double QvGeometry::switchTravel() {
  return kSwitchTravel;
}

QVariantMap QvGeometry::switchDragEnd(double position, bool value) {
  const DragOutcome outcome = design::switchDragEnd(position, value);
  return {{"wanted", outcome.wanted}, {"ask", outcome.ask}};
}

double QvGeometry::shakeOffset(double v) {
  return design::shakeOffset(v);
}

double QvGeometry::scrollThumbFraction(double offset, double maxExtent, double viewport) {
  const auto thumb = design::scrollThumb(offset, maxExtent, viewport);
  // -1 cannot be mistaken for a real share, because scrollThumb keeps the fraction at 0.1 or more.
  return thumb ? thumb->fraction : -1;
}

double QvGeometry::scrollThumbPosition(double offset, double maxExtent, double viewport) {
  const auto thumb = design::scrollThumb(offset, maxExtent, viewport);
  // Here 0 also means a thumb at the top, so a caller tells "does not scroll" from
  // scrollThumbFraction, not from this value.
  return thumb ? thumb->position : 0;
}

double QvGeometry::scrollThumbHeight(double fraction, double stripHeight) {
  return design::scrollThumbHeight(fraction, stripHeight);
}

double QvGeometry::scrollThumbTop(double position, double stripHeight, double thumbHeight) {
  return design::scrollThumbTop(position, stripHeight, thumbHeight);
}

double QvGeometry::scrollDragOffset(double offset, double dy, double stripHeight, double thumbHeight,
                                    double maxExtent) {
  return design::scrollDragOffset(offset, dy, stripHeight, thumbHeight, maxExtent);
}

// Rounding up keeps a partly covered last texel: 101 at a downscale of 4 is 25.25 and gives 26.
// The floor of 1 avoids an empty texture for a side of length 0. The downscale must be above 0.
QSize QvGeometry::textureSize(double width, double height, double downscale) {
  const auto side = [downscale](double length) {
    return std::max(1, static_cast<int>(std::ceil(length / downscale)));
  };
  return {side(width), side(height)};
}

QRectF QvGeometry::arcRect(const QRectF& begin, const QRectF& end, double t) {
  return design::arcRect(begin, end, t);
}

// At p = 0.5 with 0.25 turns this gives scale 0.93, blur 0.75 and 45 degrees. The angle runs down
// to 0 as p reaches 1, so the glyph always settles upright.
QVariantMap QvGeometry::morph(double p, double rotationTurns) {
  constexpr double kSmallestBlur = 0.06;
  // The blur fades from 1.5 to 0 and snaps to exactly 0 near the end: p = 0.97 would leave 0.045,
  // which is under the threshold.
  const double blur = (1 - p) * 1.5;
  return {{"opacity", p},
          {"scale", 0.86 + 0.14 * p},
          {"blur", blur > kSmallestBlur ? blur : 0.0},
          {"degrees", (1 - p) * rotationTurns * 360}};
}

}  // namespace quorvane::app::design
