#include "host/media/mac_video_toolbox_encoder.h"

#include "host/media/frame_rate.h"

namespace quorvane::host {
namespace {

using platform::VideoFormat;

constexpr uint8_t kCodecH264 = 1;
constexpr uint8_t kCodecHevc = 2;

/// The formats to try, best first.
std::vector<VideoFormat> candidates(const EncoderRequest& request) {
  if (request.hdr10) return {VideoFormat::HevcHdr10, VideoFormat::Hevc, VideoFormat::H264};
  if (request.requestedCodec != kCodecH264) return {VideoFormat::Hevc, VideoFormat::H264};
  return {VideoFormat::H264};
}

EncoderInfo describe(VideoFormat format) {
  return {.activeCodec = format == VideoFormat::H264 ? kCodecH264 : kCodecHevc,
          .isHdr10 = format == VideoFormat::HevcHdr10};
}

}  // namespace

std::optional<EncoderInfo> MacVideoToolboxEncoder::start(const EncoderRequest& request, OnEncoded onEncoded) {
  const std::lock_guard lock(mutex_);
  awaitOutput();
  session_.reset();
  currentBitrate_ = request.bitrate;
  forceNextKeyframe_ = true;
  for (const VideoFormat format : candidates(request)) {
    // The bit rate is shared out by the frame, so the rate must be one that the capture really runs at.
    const platform::CompressionSettings settings{
        format, {request.width, request.height}, streamFps(request.fps), request.bitrate};
    if (auto compressor = openSession_(settings)) {
      session_ = Session{std::move(compressor), settings, std::move(onEncoded)};
      return describe(format);
    }
  }
  return std::nullopt;
}

void MacVideoToolboxEncoder::stop() {
  const std::lock_guard lock(mutex_);
  awaitOutput();
  session_.reset();
}

void MacVideoToolboxEncoder::encode(platform::SharedPicture picture, Instant captured, bool isRefinement) {
  const std::lock_guard lock(mutex_);
  if (!session_ || !picture || picture->size() != session_->settings.size) return;
  const Instant submitted = monotonicNow();
  const platform::FrameOptions options = planFrame(captured, isRefinement);
  // The output thread wakes before the frame is done, to take it the moment it is. A keyframe takes
  // several times as long: the thread sleeps through it.
  const Micros typical = session_->typicalEncode;
  if (!options.forceKeyframe) {
    const WakeAhead::Window done = WakeAhead::around(submitted, typical);
    output_.expect(done.from, done.until);
  }
  std::optional<platform::AccessUnit> unit = session_->compressor->compress(*picture, options);
  picture.reset();
  if (!unit) {
    // The encoder may now refer to a frame that the viewer will never have.
    forceKeyframe();
    return;
  }
  const Micros encodeTime = monotonicNow() - submitted;
  if (unit->keyframe) {
    session_->lastKeyframe = captured;
    session_->framesSinceKeyframe = 0;
  } else {
    session_->typicalEncode = typical == Micros{} ? encodeTime : WakeAhead::smoothed(typical, encodeTime);
  }
  ++session_->framesSinceKeyframe;

  const EncoderInfo info = describe(session_->settings.format);
  EncodedMacFrame frame{.codec = info.activeCodec,
                        .keyframe = unit->keyframe,
                        .nativeHdr10 = info.isHdr10,
                        .isRefinement = options.boostQuality && !unit->keyframe,
                        .timestamp = captured,
                        .encodeTime = encodeTime,
                        .annexB = std::move(unit->annexB)};
  // Waiting for the previous frame holds the encoder back on a slow path, and with it the pictures
  // that it is given: they are skipped, which costs nothing, where a queue of encoded frames would be
  // delay.
  awaitOutput();
  output_.post([this, frame = std::move(frame)] { session_->onEncoded(frame); });
}

platform::FrameOptions MacVideoToolboxEncoder::planFrame(Instant captured, bool isRefinement) {
  constexpr std::chrono::seconds kKeyframeInterval = 15s;
  constexpr Micros kRefinementSpacing = 400ms;
  Session& session = *session_;
  const bool keyframe = forceNextKeyframe_.exchange(false) ||
                        captured - session.lastKeyframe >= kKeyframeInterval ||
                        session.framesSinceKeyframe >= session.settings.fps * kKeyframeInterval.count();
  const bool refine = isRefinement && !keyframe &&
                      (!session.lastRefinement || captured - *session.lastRefinement >= kRefinementSpacing);
  if (refine) session.lastRefinement = captured;
  return {.time = captured, .bitrate = currentBitrate_, .forceKeyframe = keyframe, .boostQuality = refine};
}

}  // namespace quorvane::host
