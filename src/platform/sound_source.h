#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <stdexcept>

namespace quorvane::platform {

/// Why the machine's sound cannot be captured.
struct SoundError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

/// A running capture of what the machine plays, never of a microphone. It ends with the object.
class SoundStream {
 public:
  /// Interleaved stereo at 48 kHz, never empty, on the stream's own thread.
  using OnPcm = std::function<void(std::span<const int16_t> pcm)>;

  virtual ~SoundStream() = default;
};

/// Records the default output of the user's sound server. Throws `SoundError`.
[[nodiscard]] std::unique_ptr<SoundStream> openSystemSound(SoundStream::OnPcm onPcm);

}  // namespace quorvane::platform
