#pragma once

#include <functional>
#include <memory>
#include <stop_token>
#include <vector>

#include "platform/sound_source.h"

namespace quorvane::platform {

/// A stream to the user's sound server that plays 48 kHz stereo in buffers, one after the other, much
/// as a player node does. One thread at a time calls it.
class SoundOutput {
 public:
  static constexpr int kRate = 48000;
  static constexpr int kChannels = 2;

  /// Called once, on the server's thread, when every sample of the buffer has gone to the server.
  using OnConsumed = std::function<void()>;

  virtual ~SoundOutput() = default;

  /// False once the server has gone away or the stream has failed; it does not come back.
  [[nodiscard]] virtual bool isRunning() const = 0;
  [[nodiscard]] virtual bool isPlaying() const = 0;
  /// Interleaved left then right, -1 to 1. Buffers play in order while the output plays.
  virtual void schedule(std::vector<float> samples, OnConsumed onConsumed) = 0;
  virtual void play() = 0;
  /// Stops at once and forgets every buffer not yet played, without calling their `OnConsumed`.
  virtual void stop() = 0;
  /// 0 silences, 1 plays the samples as they are.
  virtual void setVolume(float volume) = 0;
};

/// Connects to the user's sound server and opens a stream on its default output. `onLost` is called,
/// at most once and on the server's thread, when the server goes away or the stream fails. Throws
/// `SoundError` when there is no server to play on, when it does not answer within a few seconds, or
/// as soon as `stop` is asked for while it waits.
[[nodiscard]] std::unique_ptr<SoundOutput> openSoundOutput(std::function<void()> onLost,
                                                           const std::stop_token& stop = {});

}  // namespace quorvane::platform
