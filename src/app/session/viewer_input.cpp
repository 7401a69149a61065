#include "app/session/viewer_input.h"

#include <algorithm>
#include <cmath>

#include "app/session/key_codes.h"

namespace quorvane::app {
namespace {

constexpr int kButtonCount = 5;

double fraction(double value, double start, double length) {
  return std::clamp((value - start) / std::max(length, 1.0), 0.0, 1.0);
}

}  // namespace

ViewerInput::ViewerInput(RemoteEngine engine) : engine_(std::move(engine)) {}

void ViewerInput::setSourceSize(QSize size) {
  if (size.width() >= 1 && size.height() >= 1) sourceSize_ = size;
}

void ViewerInput::setShownRect(std::optional<QRectF> rect) {
  shownRect_ = rect;
}

QPointF ViewerInput::toRemote(QPointF position, QSizeF area) {
  if (shownRect_) {
    return {fraction(position.x(), shownRect_->left(), shownRect_->width()),
            fraction(position.y(), shownRect_->top(), shownRect_->height())};
  }
  viewport_.updateLayout(sourceSize_.width(), sourceSize_.height(), area.width(), area.height());
  return viewport_.screenToNormalized(position);
}

void ViewerInput::pointerMoved(QPointF position, QSizeF area) {
  const QPointF remote = toRemote(position, area);
  lastPointer_ = remote;
  engine_.sendMouseMoveAbs(remote.x(), remote.y());
}

void ViewerInput::pointerButtons(QPointF position, QSizeF area, int buttons) {
  pointerMoved(position, area);
  sendButtonChanges(buttons);
}

void ViewerInput::sendButtonChanges(int buttons) {
  const int changed = buttons ^ buttons_;
  const QPointF at = lastPointer_.value_or(QPointF(0.5, 0.5));
  for (int index = 0; index < kButtonCount; ++index) {
    const int bit = 1 << index;
    if ((changed & bit) != 0) engine_.sendMouseButton(index + 1, (buttons & bit) != 0, at.x(), at.y());
  }
  buttons_ = buttons;
}

void ViewerInput::wheel(double dxPoints, double dyPoints) {
  const auto vertical = static_cast<int>(std::lround(std::clamp(-dyPoints * kWheelScale, -1e9, 1e9)));
  const auto horizontal = static_cast<int>(std::lround(std::clamp(dxPoints * kWheelScale, -1e9, 1e9)));
  engine_.sendMouseWheel(vertical, horizontal);
}

void ViewerInput::panZoomStarted() {
  lastPinchScale_ = 1.0;
  panAccumX_ = 0;
  panAccumY_ = 0;
}

void ViewerInput::panZoomUpdated(double scale, double dxPoints, double dyPoints) {
  if (std::abs(scale - lastPinchScale_) > kPinchThreshold) {
    const int wheel = scale > lastPinchScale_ ? kPinchWheel : -kPinchWheel;
    lastPinchScale_ = scale;
    // A Control the user really holds stays held: the remote computer already sees it.
    const bool controlHeld = holdsCode(vk::kControl);
    if (!controlHeld) engine_.sendKey(vk::kControl, true);
    engine_.sendMouseWheel(wheel, 0);
    if (!controlHeld) engine_.sendKey(vk::kControl, false);
    return;
  }
  panAccumX_ += dxPoints;
  panAccumY_ += dyPoints;
  const auto stepsX = static_cast<int>(std::trunc(panAccumX_ / kPanPointsPerStep));
  const auto stepsY = static_cast<int>(std::trunc(panAccumY_ / kPanPointsPerStep));
  if (stepsX == 0 && stepsY == 0) return;
  engine_.sendMouseWheel(stepsY * kPanWheelPerStep, stepsX * -kPanWheelPerStep);
  panAccumX_ -= stepsX * kPanPointsPerStep;
  panAccumY_ -= stepsY * kPanPointsPerStep;
}

quint64 ViewerInput::keyIdentity(quint32 scanCode, int qtKey) {
  // Synthesised events carry no scan code; their key is then the best name of the physical key.
  constexpr quint64 kByKey = quint64{1} << 40;
  return scanCode != 0 ? scanCode : kByKey | static_cast<quint32>(qtKey);
}

bool ViewerInput::holdsCode(int code) const {
  return std::any_of(heldKeys_.begin(), heldKeys_.end(),
                     [code](const HeldKey& key) { return key.code == code; });
}

void ViewerInput::keyPressed(quint32 scanCode, int qtKey, Qt::KeyboardModifiers modifiers,
                             const QString& text) {
  const quint64 id = keyIdentity(scanCode, qtKey);
  auto held =
      std::find_if(heldKeys_.begin(), heldKeys_.end(), [id](const HeldKey& key) { return key.id == id; });
  if (held == heldKeys_.end()) {
    heldKeys_.push_back({.id = id, .code = windowsKeyCode(qtKey, modifiers)});
    held = heldKeys_.end() - 1;
  }
  if (held->code) {
    engine_.sendKey(*held->code, true);
  } else if (!text.isEmpty()) {
    engine_.sendUnicodeText(text);
  }
}

void ViewerInput::keyReleased(quint32 scanCode, int qtKey, bool autoRepeat) {
  if (autoRepeat) return;
  const quint64 id = keyIdentity(scanCode, qtKey);
  const auto held =
      std::find_if(heldKeys_.begin(), heldKeys_.end(), [id](const HeldKey& key) { return key.id == id; });
  if (held == heldKeys_.end()) return;
  const std::optional<int> code = held->code;
  heldKeys_.erase(held);
  // Both Shift keys are one key over there: it comes up with the last of them.
  if (code && !holdsCode(*code)) engine_.sendKey(*code, false);
}

void ViewerInput::releaseButtons() {
  if (buttons_ != 0) sendButtonChanges(0);
}

void ViewerInput::releaseAll() {
  releaseButtons();
  const std::vector<HeldKey> held = std::exchange(heldKeys_, {});
  std::vector<int> released;
  for (auto key = held.rbegin(); key != held.rend(); ++key) {
    if (!key->code || std::find(released.begin(), released.end(), *key->code) != released.end()) continue;
    released.push_back(*key->code);
    engine_.sendKey(*key->code, false);
  }
}

}  // namespace quorvane::app
