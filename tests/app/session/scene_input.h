#pragma once

#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <algorithm>

namespace quorvane::test {

/// The first shown item of that name under `item`, the items of repeaters and loaders included.
inline QQuickItem* findShown(QQuickItem* item, const QString& name) {
  if (item == nullptr || !item->isVisible()) return nullptr;
  if (item->objectName() == name) return item;
  for (QQuickItem* child : item->childItems()) {
    if (QQuickItem* found = findShown(child, name)) return found;
  }
  return nullptr;
}

/// Scrolls `scroller` (a flickable), within its bounds, until `target` shows in it.
inline void scrollIntoView(QQuickItem* scroller, QQuickItem* target) {
  if (scroller == nullptr) return;
  const double top = target->mapToItem(scroller, QPointF(0, 0)).y();
  if (top >= 0 && top + target->height() <= scroller->height()) return;
  const double most = scroller->property("contentHeight").toDouble() - scroller->height();
  const double wanted = scroller->property("contentY").toDouble() + top - 20;
  scroller->setProperty("contentY", std::clamp(wanted, 0.0, std::max(most, 0.0)));
  QTest::qWait(30);
}

/// A real click at the centre of `target`.
inline void clickCentre(QQuickWindow& window, QQuickItem* target) {
  const QPointF centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
  QTest::mouseClick(&window, Qt::LeftButton, {}, centre.toPoint());
  QTest::qWait(30);
}

/// Replaces the text of the field that has the focus by typing `text` (Latin characters).
inline void retype(QQuickWindow& window, const QString& text) {
  QTest::keyClick(&window, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(&window, Qt::Key_Backspace);
  for (const QChar ch : text) QTest::keyClick(&window, ch.toLatin1());
}

}  // namespace quorvane::test
