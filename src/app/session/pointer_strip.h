#pragma once

#include <QtQml/qqmlregistration.h>

#include <QPointer>
#include <QQuickItem>

namespace quorvane::app {

/// A band of the window that notices the pointer coming into it, without taking any event from the
/// items below: it watches the window's pointer moves instead of receiving them. Main thread.
class PointerStrip : public QQuickItem {
  Q_OBJECT
  QML_ELEMENT

 public:
  explicit PointerStrip(QQuickItem* parent = nullptr);
  ~PointerStrip() override;

 signals:
  /// The pointer has come in from outside.
  void entered();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void itemChange(ItemChange change, const ItemChangeData& value) override;

 private:
  void watch(QQuickWindow* window);

  QPointer<QQuickWindow> watched_;
  bool inside_ = false;
};

}  // namespace quorvane::app
