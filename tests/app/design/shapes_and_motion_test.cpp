/*
 * Pins the numbers behind the design system's drawing and motion: squircle outlines, hairline
 * widths, springs, easing curves, breakpoints and the geometry of the smaller controls. The
 * functions are called directly, with no window or event loop, and their results are compared with
 * values worked out by hand. Many cases sit on or just past a limit, so a changed clamp shows up
 * here before it shows on screen.
 */
#include <gtest/gtest.h>

#include <QPainterPath>
#include <array>
#include <vector>

#include "app/design/layout_rules.h"
#include "app/design/motion.h"
#include "app/design/quorvane_colors.h"
#include "app/design/squircle.h"

namespace quorvane::app::design {
namespace {

// A move or a line adds one element to a path, while a cubic adds three: its two handles and its
// end point. Indexes into the result follow that layout.
std::vector<QPointF> elementsOf(const QPainterPath& path) {
  std::vector<QPointF> points;
  for (int i = 0; i < path.elementCount(); ++i) points.emplace_back(path.elementAt(i));
  return points;
}

void expectNear(QPointF actual, QPointF expected) {
  EXPECT_NEAR(actual.x(), expected.x(), 1e-9);
  EXPECT_NEAR(actual.y(), expected.y(), 1e-9);
}

TEST(Squircle, CornersStartFartherOutThanACircleWithHandlesNearTheCorner) {
  // A 100 x 40 card of radius 16: extent 17.6, handle 0.643 x 17.6 = 11.3168.
  const auto points = elementsOf(squirclePath(QRectF(0, 0, 100, 40), 16));
  // Stops the case before the indexing below can run past the end.
  ASSERT_GE(points.size(), 5U);
  // Start of the top edge, its end, the corner's two handles, then the corner's end on the right
  // side. The handles lie 11.3168 along from the curve's ends: 82.4 + 11.3168 = 93.7168 and 17.6 -
  // 11.3168 = 6.2832.
  expectNear(points[0], {17.6, 0});
  expectNear(points[1], {82.4, 0});
  expectNear(points[2], {93.7168, 0});
  expectNear(points[3], {100, 6.2832});
  expectNear(points[4], {100, 17.6});
}

TEST(Squircle, LargeRadiiStopAtHalfTheShorterSideAndTinyOnesAreRectangles) {
  const auto pill = elementsOf(squirclePath(QRectF(0, 0, 100, 40), 999));
  // The extent is held at 40 / 2 = 20, so the top edge runs from 20 to 100 - 20 = 80.
  expectNear(pill[0], {20, 0});
  expectNear(pill[1], {80, 0});

  QPainterPath rectangle;
  rectangle.addRect(QRectF(0, 0, 100, 40));
  EXPECT_EQ(squirclePath(QRectF(0, 0, 100, 40), 0.005), rectangle);
  QPainterPath thin;
  // Here the radius is large but the box is not: half of its height leaves just 0.01 for a corner.
  thin.addRect(QRectF(0, 0, 100, 0.02));
  EXPECT_EQ(squirclePath(QRectF(0, 0, 100, 0.02), 16), thin);
  EXPECT_TRUE(squirclePath(QRectF(0, 0, 0, 40), 16).isEmpty());
  EXPECT_TRUE(squirclePath(QRectF(0, 0, 100, -1), 16).isEmpty());
}

TEST(Squircle, TopOnlyKeepsTheBottomEdgeSquareAndFullWidth) {
  const QPainterPath path = squirclePath(QRectF(0, 0, 200, 120), 28, true);
  int cubics = 0;
  // Only the first of a cubic's three elements counts as a curve, so the sum is the number of
  // rounded corners.
  for (int i = 0; i < path.elementCount(); ++i) cubics += path.elementAt(i).isCurveTo() ? 1 : 0;
  EXPECT_EQ(cubics, 2);
  // Half a point in from each bottom corner is still inside, whereas the same distance from the
  // top left is cut away by the curve.
  EXPECT_TRUE(path.contains(QPointF(0.5, 119.5)));
  EXPECT_TRUE(path.contains(QPointF(199.5, 119.5)));
  EXPECT_FALSE(path.contains(QPointF(0.5, 0.5)));
}

TEST(Squircle, ASideShrinksTheInnerPathByItsWidthAndTheStrokeByHalf) {
  const SquircleBorder border{16, false, {Qt::red, 2}};
  const QRectF box(0, 0, 100, 40);
  // A side of 2 takes 2 off each edge, 100 x 40 becoming 96 x 36. The stroke's centre line sits 1
  // in, giving 98 x 38. The radius stays 16 for both, and with no side the box is unchanged.
  EXPECT_EQ(border.innerPath(box), squirclePath(QRectF(2, 2, 96, 36), 16));
  EXPECT_EQ(border.strokePath(box), squirclePath(QRectF(1, 1, 98, 38), 16));
  EXPECT_EQ(SquircleBorder{16}.innerPath(box), squirclePath(box, 16));
}

TEST(Squircle, BlendsRadiusLinearlyAndFlipsTopOnlyAtTheMidpoint) {
  const SquircleBorder card{12, false};
  const SquircleBorder sheet{28, true};
  const SquircleBorder quarter = lerp(card, sheet, 0.25);
  // 12 + (28 - 12) x 0.25 = 16. The flag cannot be blended, so it keeps the first shape's value
  // until 0.5, where it already takes the second's.
  EXPECT_DOUBLE_EQ(quarter.radius, 16);
  EXPECT_FALSE(quarter.topOnly);
  const SquircleBorder half = lerp(card, sheet, 0.5);
  EXPECT_DOUBLE_EQ(half.radius, 20);
  EXPECT_TRUE(half.topOnly);
}

TEST(Hairline, IsOnePhysicalPixelWithinItsLimits) {
  // One over the pixel ratio, but not below 0.35: a ratio of 3 would give 0.333 and 4 would give
  // 0.25. An unknown ratio counts like 2.
  const std::array<std::pair<double, double>, 5> cases{
      {{1, 1}, {1.5, 0.6667}, {2, 0.5}, {3, 0.35}, {4, 0.35}}};
  for (const auto& [ratio, width] : cases) EXPECT_NEAR(hairlineWidth(ratio), width, 1e-4) << ratio;
  EXPECT_DOUBLE_EQ(hairlineWidth(std::nullopt), 0.5);
}

TEST(Springs, FollowFromDampingRatioAndResponse) {
  struct Case {
    SpringDescription spring;
    double stiffness, damping;
  };
  // Stiffness (2 pi / response)^2 and damping 2 ratio (2 pi / response), worked out by hand.
  const std::array<Case, 4> cases{{{switchSpring(), 329.77, 21.79},
                                   {desktopSpring(), 815.67, 53.69},
                                   {trailingEdgeSpring(), 685.39, 50.27},
                                   {folmeSpring(5, 0.01), 15791.37, 502.65}}};
  for (const Case& c : cases) {
    EXPECT_DOUBLE_EQ(c.spring.mass, 1);
    EXPECT_NEAR(c.spring.stiffness, c.stiffness, 0.01);
    EXPECT_NEAR(c.spring.damping, c.damping, 0.01);
  }
}

TEST(Springs, SimulationSolvesTheOscillatorAndComesToRest) {
  // The four cover each form of the solution: the first two are under-damped, ratio 1 is critical
  // and 1.5 over-damped.
  for (const SpringDescription& spring :
       {switchSpring(), desktopSpring(), folmeSpring(1, 0.3), folmeSpring(1.5, 0.3)}) {
    const SpringSimulation simulation(spring, 0, 1, 0);
    EXPECT_NEAR(simulation.position(0), 0, 1e-9);
    EXPECT_NEAR(simulation.velocity(0), 0, 1e-9);
    // m x'' + c x' + k x = 0, checked by central differences at a few instants.
    for (const double t : {0.02, 0.07, 0.15}) {
      constexpr double h = 1e-5;
      const double acceleration = (simulation.velocity(t + h) - simulation.velocity(t - h)) / (2 * h);
      // The equation holds for the distance from the target, which is 1, not for the position
      // itself.
      const double x = simulation.position(t) - 1;
      EXPECT_NEAR(spring.mass * acceleration + spring.damping * simulation.velocity(t) + spring.stiffness * x,
                  0, 1e-3);
      EXPECT_NEAR((simulation.position(t + h) - simulation.position(t - h)) / (2 * h), simulation.velocity(t),
                  1e-4);
    }
    EXPECT_FALSE(simulation.isDone(0.01));
    EXPECT_TRUE(simulation.isDone(3));
  }
  // The switch's under-damped spring overshoots its target.
  const SpringSimulation thumb(switchSpring(), 0, 1, 0);
  double highest = 0;
  // With a damping ratio of 0.6 the peak is about 1.095, reached near 0.22 s, well inside the
  // sampled second.
  for (double t = 0; t < 1; t += 0.005) highest = std::max(highest, thumb.position(t));
  EXPECT_GT(highest, 1.05);
}

TEST(Motion, PressScaleShrinksSmallControlsMost) {
  // Across the sized controls the scale runs from 0.98 for the smallest to 0.992 for the largest,
  // where it stops rising. An empty size gets a value of its own, 0.985.
  const std::array<std::pair<QSizeF, double>, 5> cases{
      {{{0, 0}, 0.985}, {{100, 40}, 0.98}, {{320, 80}, 0.99}, {{1200, 80}, 0.992}, {{400, 400}, 0.992}}};
  for (const auto& [size, scale] : cases) EXPECT_NEAR(pressScaleFor(size), scale, 1e-9) << size.width();
}

TEST(Motion, DialogGrowsFromAScaleSetByTheWindow) {
  // In these windows, none taller than wide, it is 1 - 60 / width and never below 0.85. A width of
  // 200 would give 0.7 and is held; 400 lands exactly on the limit.
  EXPECT_NEAR(dialogBeginScale({1280, 800}), 1 - 60.0 / 1280, 1e-9);
  EXPECT_NEAR(dialogBeginScale({1000, 300}), 0.94, 1e-9);
  EXPECT_NEAR(dialogBeginScale({200, 200}), 0.85, 1e-9);
  EXPECT_NEAR(dialogBeginScale({400, 300}), 0.85, 1e-9);
}

TEST(Motion, CurvesRunFromZeroToOneAndEnterFasterThanTheyExit) {
  EXPECT_DOUBLE_EQ(kEnterCurve.transform(0), 0);
  EXPECT_DOUBLE_EQ(kEnterCurve.transform(1), 1);
  // The enter curve's handle (0.22, 1) puts it above the diagonal, the exit curve's (0.32, 0) below.
  EXPECT_GT(kEnterCurve.transform(0.3), 0.7);
  EXPECT_LT(kExitCurve.transform(0.3), 0.15);
  // Handles at one and two thirds of the diagonal make the curve a straight line, so each input
  // must come back as itself.
  const CubicCurve linear(1.0 / 3, 1.0 / 3, 2.0 / 3, 2.0 / 3);
  EXPECT_NEAR(linear.transform(0.42), 0.42, 1e-6);
}

TEST(Breakpoints, TabletAndWideDesktop) {
  struct Case {
    QSizeF size;
    bool tablet;
  };
  // Shape counts as well as width: 700 passes at a height of 800 but not at 900. A width of 599
  // fails even when the window is wider than tall, and 840 passes even at 2000 high.
  const std::array<Case, 4> cases{
      {{{700, 800}, true}, {{700, 900}, false}, {{599, 300}, false}, {{840, 2000}, true}}};
  for (const Case& c : cases)
    EXPECT_EQ(isTablet(c.size), c.tablet) << c.size.width() << "x" << c.size.height();
  EXPECT_FALSE(isWideDesktop({1199, 800}));
  EXPECT_TRUE(isWideDesktop({1200, 800}));
}

TEST(Sparkline, SmallVariationsNeverFillTheHeight) {
  // Values 20, 21, 22 span 4 ms: 1.5, 3.75 and 6 above the bottom of a 12-high box.
  const std::array values{20.0, 21.0, 22.0};
  // A margin of 1.5 at top and bottom leaves 9 of the 12. The value 21 is 1 of 4 up, so 1.5 + 9 /
  // 4 = 3.75 from the bottom, which is y = 8.25.
  const auto points = sparklinePoints(values, {28, 12});
  ASSERT_EQ(points.size(), 3U);
  expectNear(points[0], {0, 10.5});
  expectNear(points[1], {14, 8.25});
  expectNear(points[2], {28, 6});
  const std::array one{20.0};
  EXPECT_TRUE(sparklinePoints(one, {28, 12}).empty());
  // A span of 40 exceeds the minimum of 4, so it is used as it is and the line reaches both
  // margins.
  const std::array wide{10.0, 50.0};
  const auto full = sparklinePoints(wide, {28, 12});
  expectNear(full[0], {0, 10.5});
  expectNear(full[1], {28, 1.5});
}

TEST(SegmentedControl, IndicatorCoversBothEdgesAndItsRadiusStaysInRange) {
  // The two edges may be apart while the indicator moves. It starts at the lower, 0.4, and ends
  // one segment past the higher, 2, so it covers 2 + 1 - 0.4 = 2.6 segments.
  const IndicatorSpan stretched = indicatorSpan(2, 0.4, 3);
  EXPECT_DOUBLE_EQ(stretched.first, 0.4);
  EXPECT_DOUBLE_EQ(stretched.count, 2.6);
  // Both edges lie past the last of three segments and are held at index 2.
  const IndicatorSpan beyond = indicatorSpan(5, 5, 3);
  EXPECT_DOUBLE_EQ(beyond.first, 2);
  EXPECT_DOUBLE_EQ(beyond.count, 1);
  // Track radius less padding, kept between 8 and 24: 14 - 4 = 10, 10 - 3 = 7 is raised to 8, and
  // 40 - 4 = 36 is lowered to 24.
  const std::array<std::array<double, 3>, 3> radii{{{14, 4, 10}, {10, 3, 8}, {40, 4, 24}}};
  for (const auto& [track, padding, radius] : radii)
    EXPECT_DOUBLE_EQ(indicatorRadius(track, padding), radius);
}

TEST(Switch, ThumbTravelsTwentyOneAndDragsDecideAtTheMiddle) {
  EXPECT_DOUBLE_EQ(switchThumbLeft(0), 4);
  EXPECT_DOUBLE_EQ(switchThumbLeft(1), 25);
  // A drag may pull the thumb 2 beyond either resting place: 4 + 1.5 x 21 = 35.5 is held at 27,
  // and 4 - 10.5 at 2.
  EXPECT_DOUBLE_EQ(switchThumbLeft(1.5), 27);
  EXPECT_DOUBLE_EQ(switchThumbLeft(-0.5), 2);
  EXPECT_TRUE(switchDragEnd(0.6, false).ask);
  EXPECT_TRUE(switchDragEnd(0.6, false).wanted);
  // Released short of the middle, the switch is where it already was, so there is nothing to ask
  // for.
  EXPECT_FALSE(switchDragEnd(0.4, false).ask);
  EXPECT_TRUE(switchDragEnd(0.5, false).wanted);
}

TEST(ScrollBar, ThumbFollowsTheViewportShare) {
  // Content twenty times its viewport: 1/20 would be 0.05, held at 0.1; barely longer: 0.85.
  EXPECT_DOUBLE_EQ(scrollThumb(0, 19 * 100, 100)->fraction, 0.1);
  EXPECT_DOUBLE_EQ(scrollThumb(0, 1, 100)->fraction, 0.85);
  // The position is the share of the scroll range, 950 / 1900. Content that cannot scroll has no
  // thumb at all.
  EXPECT_DOUBLE_EQ(scrollThumb(950, 1900, 100)->position, 0.5);
  EXPECT_FALSE(scrollThumb(0, 0, 100).has_value());
  // 0.1 of 200 would be 20, raised to the minimum height of 28.
  EXPECT_DOUBLE_EQ(scrollThumbHeight(0.1, 200), 28);
  EXPECT_DOUBLE_EQ(scrollThumbTop(0.5, 200, 40), 80);
  // The thumb has 200 - 40 = 160 to travel, so a pull of 80 is half of the 1900 range. A pull of
  // 500 would overshoot and stops at the end.
  EXPECT_DOUBLE_EQ(scrollDragOffset(0, 80, 200, 40, 1900), 950);
  EXPECT_DOUBLE_EQ(scrollDragOffset(0, 500, 200, 40, 1900), 1900);
}

TEST(ErrorShake, TwoOscillationsThatDieOut) {
  EXPECT_DOUBLE_EQ(shakeOffset(0), 0);
  EXPECT_NEAR(shakeOffset(0.125), 4.375, 1e-9);  // the first peak: sin(pi/2) x 5 x 0.875
  EXPECT_NEAR(shakeOffset(1), 0, 1e-9);
}

TEST(Colours, LerpMovesEveryChannelAndKeepsItsEnds) {
  const QuorvaneColors& dark = QuorvaneColors::dark();
  const QuorvaneColors& light = QuorvaneColors::light();
  // Exact equality: the ends must come back without any rounding drift.
  EXPECT_TRUE(dark.lerp(light, 0) == dark);
  EXPECT_TRUE(dark.lerp(light, 1) == light);
  const QuorvaneColors half = dark.lerp(light, 0.5);
  // background: FF000000 to FFF7F7F7 halfway is FF7C7C7C (247 / 2 rounded up).
  EXPECT_EQ(half.background.rgba(), 0xFF7C7C7Cu);
  // hairline: 1FFFFFFF to 14000000 is alpha 0x1A (25.5 rounded), grey 128.
  EXPECT_EQ(half.hairline.rgba(), 0x1A808080u);
  EXPECT_EQ(light.primary.rgba(), 0xFF111113u);
  EXPECT_EQ(light.onPrimary.rgba(), 0xFFFFFFFFu);
  EXPECT_EQ(dark.primary.rgba(), 0xFFF4F4F6u);
  EXPECT_EQ(dark.onPrimary.rgba(), 0xFF09090Bu);
}

}  // namespace
}  // namespace quorvane::app::design
