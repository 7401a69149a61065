#include <pulse/pulseaudio.h>

#include <future>
#include <optional>

#include "base/handle.h"
#include "base/time.h"
#include "platform/linux/sound/pulse_connection.h"
#include "platform/sound_source.h"

namespace quorvane::platform {
namespace {

/// The server converts and resamples whatever the output plays to this.
constexpr pa_sample_spec kFormat{.format = PA_SAMPLE_S16NE, .rate = 48000, .channels = 2};
constexpr Micros kBlock = 10ms;
constexpr Micros kLongestBacklog = 200ms;

/// Records the monitor of the default sink, and follows when another sink becomes the default. Once
/// started, everything happens on the loop's thread.
class PulseSoundStream final : public SoundStream, PulseConnection {
 public:
  explicit PulseSoundStream(OnPcm onPcm) : onPcm_(std::move(onPcm)) {}
  ~PulseSoundStream() override { stopLoop(); }

  void start() { connect(); }

 private:
  static PulseSoundStream& from(void* self) { return *static_cast<PulseSoundStream*>(self); }

  void onReady() override {
    pa_context_set_subscribe_callback(
        context(),
        [](pa_context*, pa_subscription_event_type_t, uint32_t, void* self) { from(self).findDefaultSink(); },
        this);
    detach(pa_context_subscribe(context(), PA_SUBSCRIPTION_MASK_SERVER, nullptr, nullptr));
    findDefaultSink();
  }

  void findDefaultSink() {
    const auto onSink = [](pa_context*, const pa_sink_info* sink, int end, void* self) {
      if (sink != nullptr) from(self).record(sink->monitor_source_name);
      if (end < 0) from(self).failStart("there is no sound output");
    };
    detach(pa_context_get_sink_info_by_name(context(), "@DEFAULT_SINK@", onSink, this));
  }

  void record(const char* monitor) {
    if (monitor == nullptr || monitor == monitor_) return;
    monitor_ = monitor;
    stream_.reset(pa_stream_new(context(), "Remote desktop sound", &kFormat, nullptr));
    if (!stream_) return failStart(lastError());
    pa_stream_set_state_callback(
        stream_.get(), [](pa_stream*, void* self) { from(self).onStreamState(); }, this);
    pa_stream_set_read_callback(
        stream_.get(), [](pa_stream*, size_t, void* self) { from(self).deliver(); }, this);
    const pa_buffer_attr buffering{.maxlength = bytesFor(kLongestBacklog, kFormat),
                                   .fragsize = bytesFor(kBlock, kFormat)};
    // Were the stream movable, the server would hand it to a microphone when its sink is unplugged.
    const auto flags = static_cast<pa_stream_flags_t>(PA_STREAM_ADJUST_LATENCY | PA_STREAM_DONT_MOVE);
    if (pa_stream_connect_record(stream_.get(), monitor, &buffering, flags) < 0) failStart(lastError());
  }

  void onStreamState() {
    const pa_stream_state_t state = pa_stream_get_state(stream_.get());
    if (state == PA_STREAM_READY) {
      started();
    } else if (state == PA_STREAM_FAILED) {
      monitor_.clear();
      failStart(lastError());
    }
  }

  void deliver() {
    const void* data = nullptr;
    size_t size = 0;
    while (pa_stream_peek(stream_.get(), &data, &size) == 0 && size > 0) {
      if (data != nullptr) onPcm_({static_cast<const int16_t*>(data), size / sizeof(int16_t)});
      pa_stream_drop(stream_.get());
    }
  }

  OnPcm onPcm_;
  std::string monitor_;
  Handle<pa_stream, closeStream> stream_;
};

}  // namespace

std::unique_ptr<SoundStream> openSystemSound(SoundStream::OnPcm onPcm) {
  auto stream = std::make_unique<PulseSoundStream>(std::move(onPcm));
  stream->start();
  return stream;
}

}  // namespace quorvane::platform
