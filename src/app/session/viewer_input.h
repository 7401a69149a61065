#pragma once

#include <QPointF>
#include <QRectF>
#include <QSize>
#include <QSizeF>
#include <QString>
#include <Qt>
#include <optional>
#include <vector>

#include "app/models/video_viewport.h"
#include "app/services/remote_engine.h"

namespace quorvane::app {

/// Turns the local pointer, wheel, trackpad and keyboard of one live session into the engine's
/// input calls, one call per input event, in the order of the events. It remembers what it has
/// pressed on the remote computer, so that everything it pressed can be released. Main thread.
class ViewerInput {
 public:
  /// Points of one mouse wheel notch, as a scroll delta.
  static constexpr double kPointsPerNotch = 100;
  static constexpr double kWheelScale = 1.2;
  static constexpr double kPanPointsPerStep = 8;
  static constexpr int kPanWheelPerStep = 50;
  static constexpr double kPinchThreshold = 0.04;
  static constexpr int kPinchWheel = 120;

  explicit ViewerInput(RemoteEngine engine);

  /// The remote screen's size in pixels, which the fitted picture keeps the shape of.
  void setSourceSize(QSize size);
  /// Where the picture really stands in the pointer area, once one is drawn or while it is shown at
  /// its own size (the 1:1 view); nothing maps through the fit.
  void setShownRect(std::optional<QRectF> rect);
  /// The point of the pointer area as fractions of the remote screen, each within 0..1.
  [[nodiscard]] QPointF toRemote(QPointF position, QSizeF area);

  /// Hover and moves: one absolute move.
  void pointerMoved(QPointF position, QSizeF area);
  /// Press, drag and release: the move, then every button that changed. `buttons` is the mask
  /// after the event (Qt's and the engine's bits agree: primary 1, secondary 2, middle 4, back 8,
  /// forward 16).
  void pointerButtons(QPointF position, QSizeF area, int buttons);
  /// A mouse wheel's scroll delta in points; down is positive.
  void wheel(double dxPoints, double dyPoints);
  void panZoomStarted();
  /// `scale` is the gesture's total scale; the deltas are points since the last update.
  void panZoomUpdated(double scale, double dxPoints, double dyPoints);

  /// A key down or a repeat. `scanCode` names the physical key; the code it first sent is sent
  /// again on repeat and released on its release, whatever the layout says the key is by then.
  void keyPressed(quint32 scanCode, int qtKey, Qt::KeyboardModifiers modifiers, const QString& text);
  /// Releases of automatic repeat are not releases.
  void keyReleased(quint32 scanCode, int qtKey, bool autoRepeat);

  /// Pointer cancelled: releases the buttons held on the remote computer.
  void releaseButtons();
  /// Focus lost or session left: releases every key and button held on the remote computer.
  void releaseAll();

  [[nodiscard]] int heldButtons() const { return buttons_; }
  [[nodiscard]] int heldKeyCount() const { return static_cast<int>(heldKeys_.size()); }

 private:
  struct HeldKey {
    quint64 id = 0;
    std::optional<int> code;  ///< Nothing for a key that typed text.
  };

  static quint64 keyIdentity(quint32 scanCode, int qtKey);
  [[nodiscard]] bool holdsCode(int code) const;
  void sendButtonChanges(int buttons);

  RemoteEngine engine_;
  VideoViewport viewport_;
  QSize sourceSize_{1920, 1080};
  std::optional<QRectF> shownRect_;
  int buttons_ = 0;
  std::optional<QPointF> lastPointer_;
  double lastPinchScale_ = 1.0;
  double panAccumX_ = 0;
  double panAccumY_ = 0;
  std::vector<HeldKey> heldKeys_;  ///< In the order they went down.
};

}  // namespace quorvane::app
