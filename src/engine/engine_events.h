#pragma once

#include <QObject>
#include <QVariantMap>

#include "app/bridge/event_channel.h"

namespace quorvane::engine {

/// The stats event channel: whatever arrives while the user interface does not listen is dropped,
/// and nothing waits for a later listener. Main thread, apart from `emitNativeEvent`.
class EngineEvents final : public QObject, public app::EventChannel {
 public:
  void listen(Sink sink) override { sink_ = std::move(sink); }
  void cancel() override { sink_ = nullptr; }

  /// Hands the payload on now. Statistics and panel events come this way.
  void deliver(const QVariantMap& payload) const;
  /// Hands the payload on from the event loop, never before the caller returns, to the sink set at
  /// that moment. Any thread.
  void emitNativeEvent(QVariantMap payload);

 private:
  Sink sink_;
};

}  // namespace quorvane::engine
