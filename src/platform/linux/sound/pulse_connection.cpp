#include "platform/linux/sound/pulse_connection.h"

#include "platform/sound_source.h"

namespace quorvane::platform {
namespace {

constexpr Micros kStartLimit = 3s;

}  // namespace

void PulseConnection::closeContext(pa_context* context) {
  pa_context_set_state_callback(context, nullptr, nullptr);
  pa_context_disconnect(context);
  pa_context_unref(context);
}

void PulseConnection::connect(const std::stop_token& stop) {
  if (loop_) context_.reset(pa_context_new(pa_threaded_mainloop_get_api(loop_.get()), "Quorvane"));
  if (!context_) throw SoundError("the sound library did not start");
  std::future<void> outcome = started_->get_future();
  pa_context_set_state_callback(
      context_.get(), [](pa_context*, void* self) { static_cast<PulseConnection*>(self)->onContextState(); },
      this);
  if (pa_context_connect(context_.get(), nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0 ||
      pa_threaded_mainloop_start(loop_.get()) < 0) {
    throw SoundError(lastError());
  }
  // A server that takes the connection and never answers would hold the caller for the whole limit.
  const std::stop_callback giveUp(stop, [this] {
    pa_threaded_mainloop_lock(loop_.get());
    failStart("stopped");
    pa_threaded_mainloop_unlock(loop_.get());
  });
  if (outcome.wait_for(kStartLimit) != std::future_status::ready)
    throw SoundError("the sound server is not answering");
  outcome.get();
}

void PulseConnection::stopLoop() {
  if (loop_) pa_threaded_mainloop_stop(loop_.get());
}

void PulseConnection::started() {
  if (auto start = std::exchange(started_, std::nullopt)) start->set_value();
}

void PulseConnection::failStart(const char* reason) {
  if (auto start = std::exchange(started_, std::nullopt))
    start->set_exception(std::make_exception_ptr(SoundError(reason)));
}

const char* PulseConnection::lastError() const {
  return pa_strerror(pa_context_errno(context_.get()));
}

void PulseConnection::onContextState() {
  switch (pa_context_get_state(context_.get())) {
    case PA_CONTEXT_READY:
      return onReady();
    case PA_CONTEXT_FAILED:
    case PA_CONTEXT_TERMINATED:
      failStart(lastError());
      return onFailed();
    default:
      return;
  }
}

}  // namespace quorvane::platform
