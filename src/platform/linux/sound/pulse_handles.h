#pragma once

#include <pulse/pulseaudio.h>

#include "base/time.h"

// What every stream to the sound server needs: sizes, and ends that leave no callback behind.

namespace quorvane::platform {

[[nodiscard]] inline uint32_t bytesFor(Micros duration, const pa_sample_spec& format) {
  return static_cast<uint32_t>(pa_usec_to_bytes(static_cast<pa_usec_t>(duration.count()), &format));
}

inline void closeContext(pa_context* context) {
  pa_context_set_state_callback(context, nullptr, nullptr);
  pa_context_disconnect(context);
  pa_context_unref(context);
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

}  // namespace quorvane::platform
