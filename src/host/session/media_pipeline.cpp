/*
 * Starts and stops capture and encoding on a background queue, and reports each outcome on the
 * receive loop. Every start or stop takes a new generation number, by which queued work and
 * capture callbacks recognise that they are out of date. A second number, `flowingGeneration_`, is
 * the gate for pictures and sound: it opens after a successful outcome has been reported, and
 * closes at once on the next start or stop.
 */
#include "host/session/media_pipeline.h"

#include "base/freed_memory.h"

namespace quorvane::host {

void MediaPipeline::start(const Request& request, Outputs outputs, OnOutcome onOutcome) {
  flowingGeneration_ = 0;
  const uint64_t generation = ++newestGeneration_;
  background_([this, request, generation, outputs = std::move(outputs), onOutcome = std::move(onOutcome)] {
    // A later start or stop has overtaken this one, so the devices are left to its task.
    if (generation != newestGeneration_) return;
    const Outcome outcome{bringUp(request, outputs, generation), capturer_.supportsVirtualDisplay()};
    // A failed bring-up may have left the capturer running. If the generation is no longer the
    // newest, the newer call has its own task to settle the devices.
    if (!outcome.running && generation == newestGeneration_) shutDown();

    receiveLoop_([this, generation, outcome, onOutcome] {
      // Checked again, because a stop or another start can come between the two queues.
      if (generation != newestGeneration_) return;
      onOutcome(outcome);
      if (!outcome.running) return;
      // The gate opens after `onOutcome`, so its owner hears of the start before any output.
      // Pictures captured until now were dropped, hence the repeat, which gives a still screen its
      // first frame.
      flowingGeneration_ = generation;
      capturer_.repeatLastFrame();
    });
  });
}

// Output ceases here at once, although the devices stop only when the queued task runs. The new
// generation also cancels a start that is still waiting.
void MediaPipeline::stop() {
  flowingGeneration_ = 0;
  ++newestGeneration_;
  videoPaused_ = false;
  background_([this] { shutDown(); });
}

void MediaPipeline::setVideoPaused(bool paused) {
  videoPaused_ = paused;
  if (!paused) requestKeyframe();
}

// The keyframe is requested first so that the repeated picture can become it; a still screen might
// offer no other for a long time.
void MediaPipeline::requestKeyframe() {
  encoder_.forceKeyframe();
  capturer_.repeatLastFrame();
}

std::optional<MediaPipeline::Running> MediaPipeline::bringUp(const Request& request, const Outputs& outputs,
                                                             uint64_t generation) {
  const auto capture = capturer_.start(request.capture, captureCallbacks(outputs, generation));
  if (!capture || generation != newestGeneration_) return std::nullopt;

  // Size and HDR come from what the capturer actually delivers, which may differ from the request.
  const auto encoder = encoder_.start({.width = capture->captureWidth,
                                       .height = capture->captureHeight,
                                       .fps = request.capture.fps,
                                       .bitrate = request.bitrate,
                                       .requestedCodec = request.codec,
                                       .hdr10 = capture->captureHdr10},
                                      outputs.onEncoded);
  if (!encoder) return std::nullopt;
  return Running{*capture, *encoder};
}

CaptureCallbacks MediaPipeline::captureCallbacks(const Outputs& outputs, uint64_t generation) {
  // Makes both picture callbacks, which differ only in the refinement mark. The gate is tested for
  // each picture, so callbacks of an old generation do nothing.
  const auto encodeAs = [this, generation](bool isRefinement) {
    return [this, generation, isRefinement](platform::SharedPicture picture, Instant captured) {
      if (flowingGeneration_ == generation && !videoPaused_) {
        encoder_.encode(std::move(picture), captured, isRefinement);
      }
    };
  };
  const auto expectPicture = [this, generation](Instant from, Instant until) {
    if (flowingGeneration_ == generation && !videoPaused_) encoder_.expectPicture(from, until);
  };
  // Sound ignores `videoPaused_`, so it plays on while the video is paused.
  const auto passOn = [this, generation, out = outputs.onAudioPcm](std::span<const int16_t> pcm, Instant at) {
    if (flowingGeneration_ == generation) out(pcm, at);
  };
  return {.onFrame = encodeAs(false),
          .onCapture = expectPicture,
          .onRefinementFrame = encodeAs(true),
          .onAudioPcm = passOn};
}

// Memory is returned last, when the encoder and capturer have been stopped.
void MediaPipeline::shutDown() {
  encoder_.stop();
  capturer_.stop(/*releaseVirtualDisplay=*/true);
  returnFreedMemory();
}

}  // namespace quorvane::host
