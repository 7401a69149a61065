/*
 * Follows keyboard focus through event filters, for focus rings and for keeping Tab inside a
 * scope. QvKeyboardFocus filters its target's focus events and derives its flag from the focus
 * reason. QvFocusTrap filters the key presses of the window that holds its scope, moving the
 * filter when the scope changes window. It passes on focus with a Tab reason, so a ring on the
 * item it reaches counts the move as the keyboard's. Watched objects are held in QPointers, which
 * turn null when the object is destroyed.
 */
#include "app/design/keyboard_focus.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QQuickWindow>

namespace quorvane::app::design {

QvKeyboardFocus::QvKeyboardFocus(QObject* parent) : QObject(parent) {}

bool QvKeyboardFocus::byKeyboard(Qt::FocusReason reason) {
  return reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason ||
         reason == Qt::ShortcutFocusReason;
}

void QvKeyboardFocus::setTarget(QQuickItem* target) {
  if (target == target_) return;
  if (target_ != nullptr) target_->removeEventFilter(this);
  target_ = target;
  if (target_ != nullptr) target_->installEventFilter(this);
  // A new target starts without a ring even if it already has the focus; only its next FocusIn can
  // show one.
  setShown(false);
  emit targetChanged();
}

bool QvKeyboardFocus::eventFilter(QObject* watched, QEvent* event) {
  if (watched == target_ && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
    const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
    // A window that only loses and regains activation keeps what the focus showed.
    if (reason != Qt::ActiveWindowFocusReason)
      setShown(event->type() == QEvent::FocusIn && byKeyboard(reason));
  }
  // The event is only observed, so the target still handles it.
  return false;
}

void QvKeyboardFocus::setShown(bool shown) {
  if (shown == shown_) return;
  shown_ = shown;
  emit shownChanged();
}

QvFocusTrap::QvFocusTrap(QObject* parent) : QObject(parent) {}

void QvFocusTrap::setScope(QQuickItem* scope) {
  if (scope == scope_) return;
  if (scope_ != nullptr) disconnect(scope_, nullptr, this, nullptr);
  scope_ = scope;
  if (scope_ != nullptr) connect(scope_, &QQuickItem::windowChanged, this, &QvFocusTrap::watchWindow);
  // windowChanged reports later moves only, so the window the scope is already in has to be picked
  // up here. With a null scope this call removes the filter from the old window.
  watchWindow();
  emit scopeChanged();
}

void QvFocusTrap::watchWindow() {
  QQuickWindow* window = scope_ != nullptr ? scope_->window() : nullptr;
  if (window == window_) return;
  if (window_ != nullptr) window_->removeEventFilter(this);
  window_ = window;
  if (window_ != nullptr) window_->installEventFilter(this);
}

// Follows the window's focus chain past items outside the scope until it comes back in. With A and
// B in the scope, Tab from B passes the outside items and returns A. The scope itself is never
// returned, and neither scope nor from may be null.
QQuickItem* QvFocusTrap::nextWithin(QQuickItem* scope, QQuickItem* from, bool forward) {
  // The chain runs through the whole window and comes round again; a bound keeps a broken one
  // from holding the event loop.
  constexpr int kMostSteps = 4096;
  QQuickItem* item = from;
  QQuickItem* first = nullptr;
  for (int step = 0; step < kMostSteps; ++step) {
    item = item->nextItemInFocusChain(forward);
    if (item == nullptr) return nullptr;
    if (item != scope && scope->isAncestorOf(item)) return item;
    // Round once without meeting the scope: nothing in it takes the focus.
    if (item == from || item == first) return nullptr;
    // Remembering the first stop ends the walk even when the chain never leads back to from, as
    // comparing with from alone would not.
    if (first == nullptr) first = item;
  }
  return nullptr;
}

bool QvFocusTrap::eventFilter(QObject* watched, QEvent* event) {
  if (watched != window_ || scope_ == nullptr || event->type() != QEvent::KeyPress) return false;
  auto* key = static_cast<QKeyEvent*>(event);
  // Combinations such as Ctrl+Tab are left to other handlers.
  if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return false;
  // Shift+Tab can arrive as Key_Backtab or as Key_Tab with the Shift modifier, so both forms
  // count.
  const bool backward =
      key->key() == Qt::Key_Backtab || (key->key() == Qt::Key_Tab && (key->modifiers() & Qt::ShiftModifier));
  if (!backward && key->key() != Qt::Key_Tab) return false;
  QQuickItem* focused = window_->activeFocusItem();
  // Tab is left alone while the scope is hidden or the focus is elsewhere, so the trap never pulls
  // focus in.
  if (focused == nullptr || !scope_->isVisible() || (focused != scope_ && !scope_->isAncestorOf(focused)))
    return false;
  if (QQuickItem* next = nextWithin(scope_, focused, !backward); next != nullptr && next != focused)
    next->forceActiveFocus(backward ? Qt::BacktabFocusReason : Qt::TabFocusReason);
  // The key is consumed even when there is no other item to go to; otherwise the default Tab
  // handling would carry the focus out of the scope.
  return true;
}

}  // namespace quorvane::app::design
