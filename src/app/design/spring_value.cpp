#include "app/design/spring_value.h"

#include "app/design/app_theme.h"

namespace quorvane::app::design {

namespace {

const SpringDescription& describe(QvSpringValue::Spring spring) {
  switch (spring) {
    case QvSpringValue::Spring::Desktop:
      return desktopSpring();
    case QvSpringValue::Spring::TrailingEdge:
      return trailingEdgeSpring();
    case QvSpringValue::Spring::Switch:
      break;
  }
  return switchSpring();
}

}  // namespace

QvSpringValue::QvSpringValue(QObject* parent) : QAbstractAnimation(parent) {}

void QvSpringValue::animateTo(double target) {
  stop();
  setTarget(target);
  if (AppTheme::instance().reducedMotion()) {
    setValue(target);
    return;
  }
  simulation_.emplace(describe(spring_), value_, target, 0);
  if (simulation_->isDone(0)) {
    setValue(target);
    return;
  }
  start();
}

void QvSpringValue::jumpTo(double target) {
  stop();
  setTarget(target);
  setValue(target);
}

void QvSpringValue::updateCurrentTime(int elapsedMs) {
  if (!simulation_) return;
  const double seconds = elapsedMs / 1000.0;
  if (simulation_->isDone(seconds)) {
    setValue(simulation_->target());
    stop();
    return;
  }
  setValue(simulation_->position(seconds));
}

void QvSpringValue::updateState(State newState, State oldState) {
  if ((newState == Running) != (oldState == Running)) emit movingChanged();
}

void QvSpringValue::setValue(double value) {
  if (value == value_) return;
  value_ = value;
  emit valueChanged();
}

void QvSpringValue::setTarget(double target) {
  if (target == target_) return;
  target_ = target;
  emit targetChanged();
}

}  // namespace quorvane::app::design
