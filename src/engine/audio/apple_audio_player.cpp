/*
 * Turns audio packets into sound. The calling thread checks and decodes a packet; the player's
 * queue converts the samples and hands them to an output that it opens on demand. The mutex guards
 * the flags and counts that threads share, while the output and its generation are touched on the
 * queue alone. Callers change the flags before they post, and tasks that open or play check them
 * again, since they may have changed while the task waited.
 */
#include "engine/audio/apple_audio_player.h"

#include <utility>

#include "engine/audio/pcm_decoding.h"
#include "wire/adpcm.h"
#include "wire/audio_header.h"

namespace quorvane::engine {
namespace {

// A header and at least one byte of sound.
constexpr size_t kShortestPayload = wire::AudioFrameHeaderData::kSize + 1;
constexpr uint16_t kNotPlayedFlags = 0x0003;  ///< Silence, and the bit reserved beside it.
// The header counts the rate in units of 100 Hz, so 240 is 24 kHz.
constexpr uint16_t kMonoRate24k = 240;
constexpr Micros kLogInterval = 3s;
constexpr float kSampleScale = 1.0F / 32768.0F;

std::optional<std::vector<int16_t>> decode(const wire::AudioFrameHeaderData& header, ByteView samples) {
  switch (header.codec) {
    case wire::AudioCodec::Pcm16:
      return decodePcm16ToStereo48k(samples, header.channels, header.sampleRateDiv100);
    case wire::AudioCodec::ImaAdpcm:
      if (header.channels == 1 && header.sampleRateDiv100 == kMonoRate24k)
        return wire::AppleImaAdpcmDecoder::decodeMono24kToStereo48k(samples);
      // All other ADPCM packets, whatever rate they name, are decoded as stereo.
      return wire::AppleImaAdpcmDecoder::decodeStereo(samples);
  }
  return std::nullopt;
}

}  // namespace

AppleAudioPlayer::AppleAudioPlayer(OutputOpener openOutput) : openOutput_(std::move(openOutput)) {}

AppleAudioPlayer::~AppleAudioPlayer() {
  stop();
}

void AppleAudioPlayer::start() {
  {
    const std::scoped_lock lock(stateMutex_);
    // Set even while muted, so that a later unmute knows it has to open the output.
    active_ = true;
    if (muted_) return;
  }
  audioQueue_.post([this] { ensureEngineRunningOnQueue(); });
}

void AppleAudioPlayer::stop() {
  deactivate();
  // What is queued before the teardown now returns at once: packets and starts see the player
  // inactive, and an output still being opened has given up.
  audioQueue_.run([this] { teardownEngineOnQueue(); });
}

void AppleAudioPlayer::deactivate() {
  std::stop_source opening;
  {
    const std::scoped_lock lock(stateMutex_);
    active_ = false;
    inFlightBuffers_ = 0;
    // A stop request cannot be taken back, so the next start needs a fresh source. The old one
    // leaves the lock with this call, and no later opening can pick up its token.
    opening = std::exchange(opening_, std::stop_source());
  }
  // Outside the lock: giving up waits briefly for the sound library's own lock.
  opening.request_stop();
}

void AppleAudioPlayer::setMuted(bool muted) {
  bool wasActive = false;
  {
    const std::scoped_lock lock(stateMutex_);
    // Without a change nothing is posted, so repeated calls do not disturb the output.
    if (muted == muted_) return;
    muted_ = muted;
    wasActive = active_;
    if (muted) inFlightBuffers_ = 0;
  }
  if (muted) {
    audioQueue_.post([this] { muteOnQueue(); });
  } else if (wasActive) {
    // A player that is not started only records the unmute; `start` opens the output later.
    audioQueue_.post([this] { unmuteOnQueue(); });
  }
}

void AppleAudioPlayer::clearMuteForNewSession() {
  setMuted(false);
}

void AppleAudioPlayer::handleWillEnterForeground() {
  {
    const std::scoped_lock lock(stateMutex_);
    if (!active_ || muted_) return;
  }
  audioQueue_.post([this] { ensureEngineRunningOnQueue(); });
}

bool AppleAudioPlayer::isMuted() const {
  const std::scoped_lock lock(stateMutex_);
  return muted_;
}

int AppleAudioPlayer::inFlightBuffers() const {
  const std::scoped_lock lock(stateMutex_);
  return inFlightBuffers_;
}

void AppleAudioPlayer::drain() {
  audioQueue_.run([] {});
}

void AppleAudioPlayer::enqueueAudioPacket(ByteView payload) {
  if (payload.size() < kShortestPayload) return;
  int inFlight = 0;
  {
    const std::scoped_lock lock(stateMutex_);
    if (!active_ || muted_) return;
    // An early reading that spares the decoding when the output is already full. The binding check
    // comes after decoding, when the count may have changed.
    inFlight = inFlightBuffers_;
  }
  const auto header = wire::AudioFrameHeaderData::parse(payload);
  if (!header || (header->flags & kNotPlayedFlags) != 0) return;
  if (inFlight >= kMaxInFlightBuffers) return;
  // Decoding before posting gives the task samples of its own, so the payload need not outlive
  // this call.
  auto samples = decode(*header, payload.subspan(wire::AudioFrameHeaderData::kSize));
  // Fewer than two samples do not make one stereo frame.
  if (!samples || samples->size() < 2) return;
  {
    // While the queue waits for a sound server that does not answer, packets must not pile up.
    const std::scoped_lock lock(stateMutex_);
    // Buffers at the output and packets on their way to it share the limit: with 4 and 2, the next
    // packet is dropped.
    if (inFlightBuffers_ + queuedPackets_ >= kMaxInFlightBuffers) return;
    ++queuedPackets_;
  }
  audioQueue_.post(
      [this, samples = std::move(*samples)]() mutable { schedulePcmOnQueue(std::move(samples)); });
}

void AppleAudioPlayer::schedulePcmOnQueue(std::vector<int16_t> samples) {
  {
    const std::scoped_lock lock(stateMutex_);
    // Comes before every return: a packet dropped without being counted off would take up a place
    // for good, and after six of them no sound would pass.
    --queuedPackets_;
    if (!active_ || muted_ || inFlightBuffers_ >= kMaxInFlightBuffers) return;
  }
  ensureEngineRunningOnQueue();
  // The output may have failed to open; this packet is then dropped and the next one tries again.
  if (!engineRunning_ || !output_) return;
  // Samples alternate between left and right. An odd last one is left out: 5 samples give 2
  // frames.
  const size_t frames = samples.size() / 2;
  if (frames == 0) return;
  std::vector<float> buffer(2 * frames);
  // Maps -32768 to -1.0 and 32767 to just below 1.0.
  for (size_t i = 0; i < buffer.size(); ++i) buffer[i] = static_cast<float>(samples[i]) * kSampleScale;
  {
    const std::scoped_lock lock(stateMutex_);
    // Counted before the hand-over, because the callback may come at once and its decrement would
    // otherwise be lost. The lock is released first, since the callback takes it too.
    ++inFlightBuffers_;
  }
  output_->schedule(std::move(buffer), [this] {
    const std::scoped_lock lock(stateMutex_);
    // A stop, a mute or a loss sets the count to zero while buffers are still out; their late
    // callbacks must not push it below.
    if (inFlightBuffers_ > 0) --inFlightBuffers_;
  });
  if (!output_->isPlaying()) {
    output_->setVolume(1);
    output_->play();
  }
}

void AppleAudioPlayer::ensureEngineRunningOnQueue() {
  // `engineRunning_` only records that an opening succeeded, so the output itself is asked whether
  // it still runs.
  if (engineRunning_ && output_ && output_->isRunning()) {
    if (!output_->isPlaying()) {
      output_->setVolume(1);
      output_->play();
    }
    return;
  }
  // A stream to a server that went away never recovers: the next one is a new connection.
  teardownEngineOnQueue();
  std::stop_token stop;
  {
    // A start, a wake or an unmute queued before a stop must not open an output after it.
    const std::scoped_lock lock(stateMutex_);
    if (!active_ || muted_) return;
    stop = opening_.get_token();
  }
  try {
    // Each opening gets its own number, even one that fails, and the callback keeps a copy of it
    // to say later which output was lost.
    output_ = openOutput_([this, generation = ++outputGeneration_] { onOutputLost(generation); }, stop);
  } catch (const platform::SoundError& error) {
    // An opening that was told to give up is no error and is not logged. After a real failure
    // `output_` stays empty, so the next start, unmute or packet tries again.
    if (!stop.stop_requested()) logThrottled(std::string("PulseAudio start failed: ") + error.what());
    return;
  }
  output_->setVolume(1);
  output_->play();
  engineRunning_ = true;
}

void AppleAudioPlayer::teardownEngineOnQueue() {
  if (output_) output_->stop();
  output_.reset();
  engineRunning_ = false;
}

void AppleAudioPlayer::muteOnQueue() {
  // The output is silenced but kept. On unmute `ensureEngineRunningOnQueue` uses it again if it
  // still runs, or else replaces it.
  if (output_) {
    output_->setVolume(0);
    output_->stop();
  }
  const std::scoped_lock lock(stateMutex_);
  // `setMuted` has already cleared the count, but a task that passed its check just before may
  // have added a buffer since.
  inFlightBuffers_ = 0;
}

void AppleAudioPlayer::unmuteOnQueue() {
  ensureEngineRunningOnQueue();
  // Empty when the player is inactive, was muted again meanwhile, or could not open an output.
  if (!output_) return;
  output_->setVolume(1);
  if (!output_->isPlaying() && engineRunning_) output_->play();
}

void AppleAudioPlayer::onOutputLost(uint64_t generation) {
  // Posted, so that the output is not destroyed from within its own callback and is touched on the
  // queue alone.
  audioQueue_.post([this, generation] {
    // If output 1 reports its loss after output 2 was opened, the numbers differ and the new
    // output is left alone.
    if (generation != outputGeneration_) return;
    engineRunning_ = false;
    teardownEngineOnQueue();
    bool restart = false;
    {
      const std::scoped_lock lock(stateMutex_);
      // Buffers of the lost output may never report back; left in the count, they would block new
      // packets.
      inFlightBuffers_ = 0;
      restart = active_ && !muted_;
    }
    if (restart) ensureEngineRunningOnQueue();
  });
}

void AppleAudioPlayer::logThrottled(const std::string& message) {
  const uint64_t now = toTimestampUs(monotonicNow());
  // Zero means that nothing was logged yet. After a message at 10 s, one at 12 s is dropped and
  // one at 13 s is logged.
  if (lastErrorLogUs_ != 0 && now < lastErrorLogUs_ + static_cast<uint64_t>(kLogInterval.count())) return;
  lastErrorLogUs_ = now;
  if (onLog) onLog("Audio", message);
}

}  // namespace quorvane::engine
