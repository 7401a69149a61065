#include "engine/engine_events.h"

namespace quorvane::engine {

void EngineEvents::deliver(const QVariantMap& payload) const {
  if (sink_) sink_(payload);
}

void EngineEvents::emitNativeEvent(QVariantMap payload) {
  QMetaObject::invokeMethod(
      this, [this, payload = std::move(payload)] { deliver(payload); }, Qt::QueuedConnection);
}

}  // namespace quorvane::engine
