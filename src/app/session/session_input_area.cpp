#include "app/session/session_input_area.h"

#include <QCursor>
#include <QKeyEvent>
#include <QNativeGestureEvent>

#include "app/bridge/external_texture_item.h"

namespace quorvane::app {

SessionInputArea::SessionInputArea(QQuickItem* parent) : QQuickItem(parent) {
  setAcceptedMouseButtons(Qt::LeftButton | Qt::RightButton | Qt::MiddleButton | Qt::BackButton |
                          Qt::ForwardButton);
  setAcceptHoverEvents(true);
  setFlag(ItemIsFocusScope, false);
  setActiveFocusOnTab(false);
  setCursor(QCursor(Qt::ArrowCursor));
}

void SessionInputArea::setSession(ViewerSession* session) {
  if (session == session_) return;
  if (ViewerInput* held = input()) held->releaseAll();
  session_ = session;
  emit sessionChanged();
}

void SessionInputArea::setPicture(QQuickItem* picture) {
  if (picture == picture_) return;
  picture_ = picture;
  emit pictureChanged();
}

ViewerInput* SessionInputArea::input() {
  return session_ ? &session_->input() : nullptr;
}

void SessionInputArea::followPicture() {
  ViewerInput* target = input();
  if (target == nullptr) return;
  // Where a picture has been drawn, the pointer follows it: the statistics may not have told of a
  // new size yet. Before the first, a fitted picture maps through the fit, and the 1:1 one, which
  // the view zooms, through its box.
  const auto* texture = qobject_cast<const ExternalTextureItem*>(picture_.data());
  QRectF shown = texture != nullptr ? texture->pictureRect() : QRectF();
  if (shown.isEmpty() && picture_ != nullptr && zoomsView_)
    shown = QRectF(0, 0, picture_->width(), picture_->height());
  if (shown.isEmpty()) {
    target->setShownRect(std::nullopt);
    return;
  }
  target->setShownRect(picture_->mapRectToItem(this, shown));
}

void SessionInputArea::sendButtons(QMouseEvent* event) {
  event->accept();
  ViewerInput* target = input();
  if (target == nullptr) return;
  followPicture();
  target->pointerButtons(event->position(), size(), static_cast<int>(event->buttons()));
}

void SessionInputArea::mousePressEvent(QMouseEvent* event) {
  forceActiveFocus(Qt::MouseFocusReason);
  // A view that pans around the picture would otherwise take a drag over, and the remote computer
  // would see its button let go halfway.
  setKeepMouseGrab(true);
  sendButtons(event);
}

void SessionInputArea::mouseMoveEvent(QMouseEvent* event) {
  sendButtons(event);
}

void SessionInputArea::mouseReleaseEvent(QMouseEvent* event) {
  if (event->buttons() == Qt::NoButton) setKeepMouseGrab(false);
  sendButtons(event);
}

void SessionInputArea::mouseUngrabEvent() {
  setKeepMouseGrab(false);
  if (ViewerInput* target = input()) target->releaseButtons();
}

void SessionInputArea::hoverMoveEvent(QHoverEvent* event) {
  ViewerInput* target = input();
  if (target == nullptr) return;
  // The window repeats the hover on frames that change the scene; the pointer has not moved.
  if (event->position() == event->oldPosF()) return;
  followPicture();
  target->pointerMoved(event->position(), size());
}

void SessionInputArea::wheelEvent(QWheelEvent* event) {
  event->accept();
  ViewerInput* target = input();
  if (target == nullptr) return;
  const bool trackpad = event->phase() != Qt::NoScrollPhase && !event->pixelDelta().isNull();
  if (trackpad) {
    if (event->phase() == Qt::ScrollBegin) target->panZoomStarted();
    target->panZoomUpdated(1.0, event->pixelDelta().x(), event->pixelDelta().y());
    return;
  }
  // Qt counts a notch as 120 and up as positive; the mapping takes points with down positive.
  constexpr double kEighthsPerNotch = 120;
  const QPointF notches = QPointF(event->angleDelta()) / kEighthsPerNotch;
  target->wheel(-notches.x() * ViewerInput::kPointsPerNotch, -notches.y() * ViewerInput::kPointsPerNotch);
}

bool SessionInputArea::event(QEvent* event) {
  switch (event->type()) {
    case QEvent::ShortcutOverride:
      // The window's shortcuts (the command palette's Ctrl+K among them) wait while the remote
      // computer has the keyboard.
      event->accept();
      return true;
    case QEvent::NativeGesture: {
      auto* gesture = static_cast<QNativeGestureEvent*>(event);
      ViewerInput* target = input();
      if (gesture->gestureType() == Qt::BeginNativeGesture) {
        gestureScale_ = 1.0;
        if (target != nullptr) target->panZoomStarted();
      } else if (gesture->gestureType() == Qt::ZoomNativeGesture) {
        // The 1:1 view zooms with the fingers, and the remote computer still sees its own zoom
        // gesture, as it does in the fitted view.
        if (zoomsView_) emit viewZoomed(1.0 + gesture->value(), gesture->position());
        gestureScale_ *= 1.0 + gesture->value();
        if (target != nullptr) target->panZoomUpdated(gestureScale_, 0, 0);
      }
      event->accept();
      return true;
    }
    default:
      break;
  }
  return QQuickItem::event(event);
}

void SessionInputArea::keyPressEvent(QKeyEvent* event) {
  event->accept();
  if (ViewerInput* target = input()) {
    target->keyPressed(event->nativeScanCode(), event->key(), event->modifiers(), event->text());
  }
}

void SessionInputArea::keyReleaseEvent(QKeyEvent* event) {
  event->accept();
  if (ViewerInput* target = input())
    target->keyReleased(event->nativeScanCode(), event->key(), event->isAutoRepeat());
}

void SessionInputArea::focusOutEvent(QFocusEvent* event) {
  if (ViewerInput* target = input()) target->releaseAll();
  QQuickItem::focusOutEvent(event);
}

void SessionInputArea::itemChange(ItemChange change, const ItemChangeData& value) {
  if (change == ItemVisibleHasChanged && !value.boolValue) {
    if (ViewerInput* target = input()) target->releaseAll();
  }
  QQuickItem::itemChange(change, value);
}

}  // namespace quorvane::app
