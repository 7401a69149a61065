#pragma once

#include <QtQml/qqmlregistration.h>

#include <QObject>
#include <QRectF>
#include <QSize>
#include <QSizeF>
#include <QVariantList>
#include <QVariantMap>

namespace quorvane::app::design {

/// Curves, springs and press scales for QML. Stateless.
class QvMotion : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
  Q_PROPERTY(QVariantList enterCurve READ enterCurve CONSTANT)
  Q_PROPERTY(QVariantList exitCurve READ exitCurve CONSTANT)
  Q_PROPERTY(QVariantList easeInOutSine READ easeInOutSine CONSTANT)

 public:
  /// In the form of a Bézier easing list: (a, b), (c, d), (1, 1).
  [[nodiscard]] static QVariantList enterCurve() { return {0.22, 1, 0.36, 1, 1, 1}; }
  [[nodiscard]] static QVariantList exitCurve() { return {0.32, 0, 0.67, 0, 1, 1}; }
  [[nodiscard]] static QVariantList easeInOutSine() { return {0.445, 0.05, 0.55, 0.95, 1, 1}; }

  Q_INVOKABLE [[nodiscard]] static double pressScaleFor(double width, double height);
  Q_INVOKABLE [[nodiscard]] static double dialogBeginScale(double width, double height);
  Q_INVOKABLE [[nodiscard]] static double enter(double t);
  Q_INVOKABLE [[nodiscard]] static double exit(double t);
  Q_INVOKABLE [[nodiscard]] static double easeIn(double t);
  Q_INVOKABLE [[nodiscard]] static double easeInCubic(double t);
  /// The toolkit's default curve of shared-element flights.
  Q_INVOKABLE [[nodiscard]] static double fastOutSlowIn(double t);
  /// {mass, stiffness, damping} of a damping ratio and a response time.
  Q_INVOKABLE [[nodiscard]] static QVariantMap folmeSpring(double dampingRatio, double response);
};

/// The window-size breakpoints.
class Responsive : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON

 public:
  Q_INVOKABLE [[nodiscard]] static bool isTablet(double width, double height);
  Q_INVOKABLE [[nodiscard]] static bool isWideDesktop(double width);
};

/// The thin outline's width.
class QvHairline : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON

 public:
  /// For a device pixel ratio; 0 or less means the view reports none.
  Q_INVOKABLE [[nodiscard]] static double widthFor(double devicePixelRatio);
};

/// The two shared shadow sets of glass: `high` for dialogs, bottom sheets and the command palette,
/// `floating` (the float set) for floating surfaces by default, toasts and tooltips. Each is one
/// shadow, as {color, x, y, blur}.
class QvGlassShadows : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON

 public:
  Q_INVOKABLE [[nodiscard]] static QVariantList high(bool dark);
  Q_INVOKABLE [[nodiscard]] static QVariantList floating(bool dark);
};

/// The desktop's metrics that the controls read: list rows take the desktop title size, cards and
/// dialogs their desktop radii.
class QvPlatformMetrics : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
  Q_PROPERTY(bool desktop READ desktop CONSTANT)
  Q_PROPERTY(double cardRadius READ cardRadius CONSTANT)
  Q_PROPERTY(double listRowMinHeight READ listRowMinHeight CONSTANT)
  Q_PROPERTY(double dialogRadius READ dialogRadius CONSTANT)

 public:
  [[nodiscard]] static bool desktop() { return true; }
  [[nodiscard]] static double cardRadius() { return 12; }
  [[nodiscard]] static double listRowMinHeight() { return 46; }
  [[nodiscard]] static double dialogRadius() { return 20; }
};

/// Geometry of the controls, for QML to bind.
class QvGeometry : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON

 public:
  /// A radius of 100 or more asks for fully rounded ends.
  Q_INVOKABLE [[nodiscard]] static bool isPill(double radius) { return radius >= 100; }
  /// {first, count} of the segmented control's indicator.
  Q_INVOKABLE [[nodiscard]] static QVariantMap indicatorSpan(double lead, double trail, int segments);
  Q_INVOKABLE [[nodiscard]] static double indicatorRadius(double trackRadius, double leftPadding);
  Q_INVOKABLE [[nodiscard]] static int clampIndex(int index, int count);
  Q_INVOKABLE [[nodiscard]] static double switchThumbLeft(double position);
  Q_INVOKABLE [[nodiscard]] static double switchTravel();
  /// {wanted, ask}: the switch's decision when a drag ends at `position`.
  Q_INVOKABLE [[nodiscard]] static QVariantMap switchDragEnd(double position, bool value);
  Q_INVOKABLE [[nodiscard]] static double shakeOffset(double v);
  /// The thumb's share of the strip, or -1 when the content does not scroll.
  Q_INVOKABLE [[nodiscard]] static double scrollThumbFraction(double offset, double maxExtent,
                                                              double viewport);
  Q_INVOKABLE [[nodiscard]] static double scrollThumbPosition(double offset, double maxExtent,
                                                              double viewport);
  Q_INVOKABLE [[nodiscard]] static double scrollThumbHeight(double fraction, double stripHeight);
  Q_INVOKABLE [[nodiscard]] static double scrollThumbTop(double position, double stripHeight,
                                                         double thumbHeight);
  Q_INVOKABLE [[nodiscard]] static double scrollDragOffset(double offset, double dy, double stripHeight,
                                                           double thumbHeight, double maxExtent);
  /// The blur-morph glyph at progress p: {opacity, scale, blur, turns}.
  Q_INVOKABLE [[nodiscard]] static QVariantMap morph(double p, double rotationTurns);
  /// An upward fling fast enough to dismiss a toast (velocity in logical pixels per second).
  Q_INVOKABLE [[nodiscard]] static bool flingDismisses(double verticalVelocity) {
    return verticalVelocity < -80;
  }
  /// The size of a texture that samples `width` x `height` at 1 / `downscale`.
  Q_INVOKABLE [[nodiscard]] static QSize textureSize(double width, double height, double downscale);
  Q_INVOKABLE [[nodiscard]] static QRectF arcRect(const QRectF& begin, const QRectF& end, double t);
  /// The corner radius of the picture rule: the top-left radius, top-only when both bottom corners are 0.
  Q_INVOKABLE [[nodiscard]] static bool bottomSquare(double bottomLeft, double bottomRight) {
    return bottomLeft == 0 && bottomRight == 0;
  }
};

}  // namespace quorvane::app::design
