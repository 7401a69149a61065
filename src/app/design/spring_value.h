#pragma once

#include <QtQml/qqmlregistration.h>

#include <QAbstractAnimation>
#include <QObject>
#include <optional>

#include "app/design/motion.h"

namespace quorvane::app::design {

/// A value that one of the design system's named springs carries to its target, frame by frame with
/// the window's animation clock, and that stops costing anything once it rests. Under reduced
/// motion it jumps. Main thread.
class QvSpringValue : public QAbstractAnimation {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(double value READ value WRITE jumpTo NOTIFY valueChanged)
  Q_PROPERTY(double target READ target NOTIFY targetChanged)
  Q_PROPERTY(Spring spring MEMBER spring_)
  Q_PROPERTY(bool moving READ moving NOTIFY movingChanged)

 public:
  enum class Spring { Switch, Desktop, TrailingEdge };
  Q_ENUM(Spring)

  explicit QvSpringValue(QObject* parent = nullptr);

  [[nodiscard]] double value() const { return value_; }
  [[nodiscard]] double target() const { return target_; }
  [[nodiscard]] bool moving() const { return state() == Running; }
  [[nodiscard]] int duration() const override { return -1; }

  /// Starts the spring from where the value is now, at rest, towards `target`.
  Q_INVOKABLE void animateTo(double target);
  /// Puts the value at `target` at once.
  Q_INVOKABLE void jumpTo(double target);

 signals:
  void valueChanged();
  void targetChanged();
  void movingChanged();

 protected:
  void updateCurrentTime(int elapsedMs) override;
  void updateState(State newState, State oldState) override;

 private:
  void setValue(double value);
  void setTarget(double target);

  double value_ = 0;
  double target_ = 0;
  Spring spring_ = Spring::Switch;
  std::optional<SpringSimulation> simulation_;
};

}  // namespace quorvane::app::design
