#pragma once

#include <QtQml/qqmlregistration.h>

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <chrono>

class QQmlEngine;
class QJSEngine;

namespace quorvane::app::design {

/// Whether the app is at rest: no pointer, wheel, key or touch input has reached any of its
/// windows for `restAfter`. Ornaments that would move without end, such as the status dots'
/// breath, run only while the app is awake, so that a window left alone draws no frames. Main
/// thread.
class QvRest : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
  Q_PROPERTY(bool awake READ awake NOTIFY awakeChanged)

 public:
  /// Two breaths of a status dot.
  static constexpr std::chrono::milliseconds kRestAfter{12'800};

  [[nodiscard]] static QvRest& instance();
  static QvRest* create(QQmlEngine*, QJSEngine*);

  [[nodiscard]] bool awake() const { return awake_; }
  /// How long the app waits after the last input before it rests; from now on.
  void setRestAfter(std::chrono::milliseconds wait);

  /// Whether the event is a person's input to one of the app's windows.
  [[nodiscard]] static bool isInput(const QObject* receiver, const QEvent* event);

 signals:
  void awakeChanged();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QvRest();
  void wake();
  void checkRest();

  std::chrono::milliseconds restAfter_ = kRestAfter;
  QElapsedTimer sinceInput_;
  QTimer check_;
  bool awake_ = true;
};

}  // namespace quorvane::app::design
