#pragma once

#include <functional>
#include <memory>

#include "frame_journey.h"
#include "transport/receive/media_sinks.h"

namespace quorvane::bench {

/// Passes frames to the viewer's real decoder and notes, for each picture that it decodes, how long
/// the frame took from the start of its capture, which the host stamps on every fragment. Host and
/// viewer share one machine, and so one monotonic clock.
class TimedDecoder final : public transport::VideoDecoder {
 public:
  using OnJourney = std::function<void(const FrameJourney&)>;

  TimedDecoder(std::unique_ptr<transport::VideoDecoder> decoder, OnJourney onJourney)
      : decoder_(std::move(decoder)), onJourney_(std::move(onJourney)) {
    decoder_->onLog = [this](std::string_view tag, std::string_view line) {
      if (onLog) onLog(tag, line);
    };
    decoder_->onSessionResetNeeded = [this](const std::string& reason) {
      if (onSessionResetNeeded) onSessionResetNeeded(reason);
    };
  }

  bool decode(uint8_t codec, ByteView annexB, uint64_t timestampUs, bool nativeHdr10,
              const transport::DecodeFrameContext& context, Completion completion) override {
    return decoder_->decode(
        codec, annexB, timestampUs, nativeHdr10, context,
        [this, timestampUs, completion = std::move(completion)](const transport::DecodeFrameResult& result) {
          if (result.succeeded) onJourney_(journeyOf(timestampUs, result));
          if (completion) completion(result);
        });
  }
  void expectFrame(Instant from, Instant until) override { decoder_->expectFrame(from, until); }
  void reset() override { decoder_->reset(); }
  void invalidateSessionForLifecycle(const std::string& reason) override {
    decoder_->invalidateSessionForLifecycle(reason);
  }

 private:
  /// The host tells capture and conversion apart from nothing else, so both count as capture.
  static FrameJourney journeyOf(uint64_t capturedUs, const transport::DecodeFrameResult& result) {
    const transport::DecodeFrameContext& host = result.context;
    const double queuedMs = static_cast<double>(host.enqueueUs - capturedUs) / 1000;
    return {.captured = fromTimestampUs(capturedUs),
            .captureMs = host.hostCapMs,
            .encodeMs = host.hostEncMs,
            .sendReceiveMs = queuedMs - host.hostCapMs - host.hostEncMs,
            .arrivalMs = host.rxNetMs,
            .decodeMs = result.qMs + result.decMs,
            .decodeWaitMs = result.qMs,
            .totalMs = queuedMs + result.qMs + result.decMs};
  }

  std::unique_ptr<transport::VideoDecoder> decoder_;
  OnJourney onJourney_;
};

}  // namespace quorvane::bench
