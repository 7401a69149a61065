#pragma once

#include <QVariantMap>
#include <functional>

namespace quorvane::app {

/// The channel "com.quorvane/stats": statistics maps, and native events keyed "type" or "event".
/// The executable implements it. Called on the main thread only, and delivers there.
class EventChannel {
 public:
  using Sink = std::function<void(const QVariantMap& payload)>;

  virtual ~EventChannel() = default;

  /// Replaces any earlier sink. What was produced before is not delivered.
  virtual void listen(Sink sink) = 0;
  /// From now on, payloads are dropped.
  virtual void cancel() = 0;
};

}  // namespace quorvane::app
