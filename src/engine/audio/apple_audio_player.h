#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <stop_token>

#include "base/serial_queue.h"
#include "platform/sound_output.h"
#include "transport/receive/media_sinks.h"

namespace quorvane::engine {

/// Plays the remote computer's sound: checks and decodes each audio packet and hands it to the sound
/// server, never more than six buffers ahead. It follows the mute switch, restarts after the machine
/// wakes and builds a new output when the sound server goes away and comes back. Any thread may call
/// it; all work on the output runs on its own queue.
class AppleAudioPlayer final : public transport::AudioPlayer {
 public:
  /// Opens an output, or throws `SoundError`; gives up at once when `stop` is asked for.
  using OutputOpener = std::function<std::unique_ptr<platform::SoundOutput>(std::function<void()> onLost,
                                                                            const std::stop_token& stop)>;

  static constexpr int kMaxInFlightBuffers = 6;

  explicit AppleAudioPlayer(OutputOpener openOutput = platform::openSoundOutput);
  /// Waits for the teardown, as `stop` does.
  ~AppleAudioPlayer() override;

  void start() override;
  /// Waits for the teardown, but not for a sound server that does not answer: an output still being
  /// opened gives up at once. Not from the player's own queue.
  void stop() override;
  void setMuted(bool muted) override;
  void handleWillEnterForeground() override;
  void enqueueAudioPacket(ByteView payload) override;

  /// Forgets the previous session's mute, for a connection to a new computer. A silent re-pairing
  /// of the same session does not call it.
  void clearMuteForNewSession();

  [[nodiscard]] bool isMuted() const;
  /// Buffers handed to the output and not yet played.
  [[nodiscard]] int inFlightBuffers() const;
  /// Waits until the work queued so far has run. Not from the player's own queue.
  void drain();

 private:
  /// Marks the player inactive and lets an output that is being opened give up.
  void deactivate();
  void schedulePcmOnQueue(std::vector<int16_t> samples);
  void ensureEngineRunningOnQueue();
  void teardownEngineOnQueue();
  void muteOnQueue();
  void unmuteOnQueue();
  void onOutputLost(uint64_t generation);
  void logThrottled(const std::string& message);

  const OutputOpener openOutput_;

  mutable std::mutex stateMutex_;
  bool active_ = false;
  bool muted_ = false;
  int inFlightBuffers_ = 0;
  int queuedPackets_ = 0;     ///< Decoded, waiting for the queue.
  std::stop_source opening_;  ///< Asked to stop when the player stops; a fresh one for the next start.

  // On the queue only.
  std::unique_ptr<platform::SoundOutput> output_;
  bool engineRunning_ = false;
  uint64_t outputGeneration_ = 0;  ///< Which output a loss is about.
  uint64_t lastErrorLogUs_ = 0;

  SerialQueue audioQueue_{"quorvane.audio"};  ///< Last, so that it ends before the rest.
};

}  // namespace quorvane::engine
