#pragma once

#include <pulse/pulseaudio.h>

#include <future>
#include <optional>
#include <stop_token>

#include "base/handle.h"
#include "base/time.h"

// What every stream to the sound server needs: the connection, sizes, and ends that leave no callback
// behind.

namespace quorvane::platform {

[[nodiscard]] inline uint32_t bytesFor(Micros duration, const pa_sample_spec& format) {
  return static_cast<uint32_t>(pa_usec_to_bytes(static_cast<pa_usec_t>(duration.count()), &format));
}

inline void closeStream(pa_stream* stream) {
  pa_stream_set_state_callback(stream, nullptr, nullptr);
  pa_stream_set_read_callback(stream, nullptr, nullptr);
  pa_stream_set_write_callback(stream, nullptr, nullptr);
  pa_stream_disconnect(stream);
  pa_stream_unref(stream);
}

/// For an operation whose outcome arrives through its callback, or is not wanted.
inline void detach(pa_operation* operation) {
  if (operation != nullptr) pa_operation_unref(operation);
}

/// A connection to the user's sound server, served by a loop thread of its own, for one stream.
/// Its callbacks run on that thread, which holds the loop's lock while they run.
class PulseConnection {
 public:
  PulseConnection(const PulseConnection&) = delete;
  PulseConnection& operator=(const PulseConnection&) = delete;

 protected:
  PulseConnection() = default;
  /// The subclass calls `stopLoop` first, so that no callback outlives its stream.
  virtual ~PulseConnection() = default;

  /// Connects and waits until the subclass calls `started`. Throws `SoundError` when `failStart` came
  /// first, when the server does not answer in time, or at once when `stop` is asked for.
  void connect(const std::stop_token& stop = {});
  void stopLoop();

  /// The connection is ready for a stream.
  virtual void onReady() = 0;
  /// The connection broke, before or after the start.
  virtual void onFailed() {}

  void started();
  void failStart(const char* reason);
  [[nodiscard]] const char* lastError() const;
  [[nodiscard]] pa_context* context() const { return context_.get(); }
  [[nodiscard]] pa_threaded_mainloop* loop() const { return loop_.get(); }

 private:
  static void closeContext(pa_context* context);
  void onContextState();

  std::optional<std::promise<void>> started_{std::in_place};  ///< Until the outcome is known.
  Handle<pa_threaded_mainloop, pa_threaded_mainloop_free> loop_{pa_threaded_mainloop_new()};
  Handle<pa_context, closeContext> context_;
};

}  // namespace quorvane::platform
