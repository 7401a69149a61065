#include "app/session/pointer_strip.h"

#include <QMouseEvent>
#include <QQuickWindow>

namespace quorvane::app {

PointerStrip::PointerStrip(QQuickItem* parent) : QQuickItem(parent) {}

PointerStrip::~PointerStrip() {
  watch(nullptr);
}

void PointerStrip::watch(QQuickWindow* window) {
  if (watched_) watched_->removeEventFilter(this);
  watched_ = window;
  inside_ = false;
  if (watched_) watched_->installEventFilter(this);
}

void PointerStrip::itemChange(ItemChange change, const ItemChangeData& value) {
  if (change == ItemSceneChange) watch(value.window);
  QQuickItem::itemChange(change, value);
}

bool PointerStrip::eventFilter(QObject* watched, QEvent* event) {
  if (watched != watched_) return false;
  if (event->type() == QEvent::Leave) {
    inside_ = false;
  } else if (event->type() == QEvent::MouseMove) {
    const QPointF at = mapFromScene(static_cast<QMouseEvent*>(event)->scenePosition());
    const bool inside = isVisible() && contains(at);
    if (inside && !inside_) emit entered();
    inside_ = inside;
  }
  return false;
}

}  // namespace quorvane::app
