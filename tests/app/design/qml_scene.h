#pragma once

#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <memory>
#include <vector>

namespace quorvane::app::design {

/// A window showing one piece of QML that imports the design system, driven by real pointer and
/// key events. Main thread.
class QmlScene {
 public:
  explicit QmlScene(const QByteArray& qml, QSize size = {480, 360});
  ~QmlScene();

  [[nodiscard]] QQuickWindow& window() { return window_; }
  [[nodiscard]] QQuickItem* root() const { return root_; }
  /// The object with this objectName; fails the test when there is none.
  [[nodiscard]] QObject* find(const char* name) const;
  [[nodiscard]] QVariant read(const char* object, const char* property) const;
  [[nodiscard]] QPointF centreOf(const char* object) const;

  void click(QPointF at);
  /// A press, moves by each of `steps`, `stepMs` apart, and a release, with explicit event times.
  void drag(QPointF from, const std::vector<QPointF>& steps, int stepMs = 16);
  void press(Qt::Key key);

 private:
  void mouse(QEvent::Type type, QPointF at, Qt::MouseButtons buttons, Qt::MouseButton button);

  QQmlEngine engine_;
  QQuickWindow window_;
  QQuickItem* root_ = nullptr;
  // Event times only ever grow in a process, as the window system's would.
  static inline int clock_ = 1000;
};

/// Turns reduced motion on for the life of the object.
class ReducedMotion {
 public:
  ReducedMotion();
  ~ReducedMotion();
};

}  // namespace quorvane::app::design
