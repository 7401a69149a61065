#include <pulse/pulseaudio.h>

#include <cstring>
#include <deque>
#include <future>
#include <optional>

#include "base/handle.h"
#include "base/time.h"
#include "platform/linux/sound/pulse_connection.h"
#include "platform/sound_output.h"

namespace quorvane::platform {
namespace {

constexpr pa_sample_spec kFormat{
    .format = PA_SAMPLE_FLOAT32NE, .rate = SoundOutput::kRate, .channels = SoundOutput::kChannels};
/// What the server holds ahead: enough to ride out a late packet, little enough to stay live.
constexpr Micros kServerAhead = 40ms;
constexpr Micros kStartAfter = 10ms;
constexpr Micros kRequestSize = 10ms;

/// Holds the loop's lock on a thread other than the loop's own.
class LoopLock {
 public:
  explicit LoopLock(pa_threaded_mainloop* loop) : loop_(loop) { pa_threaded_mainloop_lock(loop_); }
  ~LoopLock() { pa_threaded_mainloop_unlock(loop_); }
  LoopLock(const LoopLock&) = delete;
  LoopLock& operator=(const LoopLock&) = delete;

 private:
  pa_threaded_mainloop* loop_;
};

/// Plays on the default sink, and moves with it. After the start everything that touches the stream
/// holds the loop's lock; the callbacks run on the loop's thread, which holds it.
class PulseSoundOutput final : public SoundOutput, PulseConnection {
 public:
  explicit PulseSoundOutput(std::function<void()> onLost) : onLost_(std::move(onLost)) {}
  ~PulseSoundOutput() override { stopLoop(); }

  void start(const std::stop_token& stop) { connect(stop); }

  [[nodiscard]] bool isRunning() const override {
    const LoopLock lock(loop());
    return !lost_;
  }

  [[nodiscard]] bool isPlaying() const override {
    const LoopLock lock(loop());
    return playing_;
  }

  void schedule(std::vector<float> samples, OnConsumed onConsumed) override {
    const LoopLock lock(loop());
    pending_.push_back({std::move(samples), 0, std::move(onConsumed)});
    if (playing_) fill();
  }

  void play() override {
    const LoopLock lock(loop());
    if (playing_ || lost_) return;
    playing_ = true;
    detach(pa_stream_cork(stream_.get(), 0, nullptr, nullptr));
    fill();
  }

  void stop() override {
    const LoopLock lock(loop());
    pending_.clear();
    if (lost_) return;
    playing_ = false;
    // Whatever the server still holds is dropped too, so silence follows at once.
    detach(pa_stream_flush(stream_.get(), nullptr, nullptr));
    detach(pa_stream_cork(stream_.get(), 1, nullptr, nullptr));
  }

  void setVolume(float volume) override {
    const LoopLock lock(loop());
    volume_ = volume;
  }

 private:
  struct Buffer {
    std::vector<float> samples;
    size_t written = 0;
    OnConsumed onConsumed;
  };

  static PulseSoundOutput& from(void* self) { return *static_cast<PulseSoundOutput*>(self); }

  void lose() {
    if (std::exchange(lost_, true)) return;
    playing_ = false;
    pending_.clear();
    if (ready_ && onLost_) onLost_();  // Before that, the caller of `start` hears of it.
  }

  void onFailed() override { lose(); }

  void onReady() override {
    stream_.reset(pa_stream_new(context(), "Remote computer", &kFormat, nullptr));
    if (!stream_) return failStart(lastError());
    pa_stream_set_state_callback(
        stream_.get(), [](pa_stream*, void* self) { from(self).onStreamState(); }, this);
    pa_stream_set_write_callback(
        stream_.get(), [](pa_stream*, size_t, void* self) { from(self).fill(); }, this);
    const pa_buffer_attr buffering{.maxlength = static_cast<uint32_t>(-1),
                                   .tlength = bytesFor(kServerAhead, kFormat),
                                   .prebuf = bytesFor(kStartAfter, kFormat),
                                   .minreq = bytesFor(kRequestSize, kFormat),
                                   .fragsize = static_cast<uint32_t>(-1)};
    const auto flags = static_cast<pa_stream_flags_t>(PA_STREAM_ADJUST_LATENCY | PA_STREAM_START_CORKED);
    if (pa_stream_connect_playback(stream_.get(), nullptr, &buffering, flags, nullptr, nullptr) < 0)
      failStart(lastError());
  }

  void onStreamState() {
    const pa_stream_state_t state = pa_stream_get_state(stream_.get());
    if (state == PA_STREAM_READY) {
      ready_ = true;
      started();
    } else if (state == PA_STREAM_FAILED || state == PA_STREAM_TERMINATED) {
      failStart(lastError());
      lose();
    }
  }

  /// Writes what the server has room for, from the buffers in order.
  void fill() {
    if (!playing_ || lost_ || !stream_) return;
    size_t room = pa_stream_writable_size(stream_.get());
    if (room == static_cast<size_t>(-1)) return;
    while (room >= sizeof(float) * kChannels && !pending_.empty()) {
      Buffer& buffer = pending_.front();
      const size_t left = (buffer.samples.size() - buffer.written) * sizeof(float);
      size_t size = std::min(room, left) / (sizeof(float) * kChannels) * (sizeof(float) * kChannels);
      if (size == 0) size = left;
      void* target = nullptr;
      if (pa_stream_begin_write(stream_.get(), &target, &size) < 0 || target == nullptr) return;
      const size_t count = size / sizeof(float);
      auto* out = static_cast<float*>(target);
      for (size_t i = 0; i < count; ++i) out[i] = buffer.samples[buffer.written + i] * volume_;
      if (pa_stream_write(stream_.get(), target, count * sizeof(float), nullptr, 0, PA_SEEK_RELATIVE) < 0)
        return;
      buffer.written += count;
      room -= count * sizeof(float);
      if (buffer.written >= buffer.samples.size()) {
        OnConsumed done = std::move(buffer.onConsumed);
        pending_.pop_front();
        if (done) done();
      }
    }
  }

  const std::function<void()> onLost_;
  std::deque<Buffer> pending_;
  bool playing_ = false;
  bool ready_ = false;
  bool lost_ = false;
  float volume_ = 1;
  Handle<pa_stream, closeStream> stream_;
};

}  // namespace

std::unique_ptr<SoundOutput> openSoundOutput(std::function<void()> onLost, const std::stop_token& stop) {
  auto output = std::make_unique<PulseSoundOutput>(std::move(onLost));
  output->start(stop);
  return output;
}

}  // namespace quorvane::platform
