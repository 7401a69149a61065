#include "host/session/stream_controller.h"

#include "base/text.h"
#include "host/session/stream_negotiation.h"
#include "wire/data_stream.h"

namespace quorvane::host {
namespace {

using wire::StreamConfigData;

constexpr Micros kRepeatLogInterval = 1500ms;

const char* yesOrNo(bool value) {
  return value ? "YES" : "NO";
}

/// The encoder behind each codec that the agent sends.
const char* encoderName(wire::VideoCodec codec) {
  switch (codec) {
    case wire::VideoCodec::H264:
      return "x264";
    case wire::VideoCodec::Hevc:
      return "x265";
    default:
      return "libavcodec";
  }
}

MediaPipeline::Outputs outputsInto(const std::shared_ptr<SessionMedia>& media) {
  return {.onEncoded = [media](const EncodedMacFrame& frame) { media->video.sendEncodedFrame(frame); },
          .onAudioPcm = [media](auto pcm, Instant at) { media->audio.handleCapturedAudio(pcm, at); }};
}

}  // namespace

void StreamController::onRequest(const StreamConfigData& request, bool moved, Instant now) {
  const bool repeated = phase_ != Phase::Idle && !moved && hasSameSettings(request, config_);
  const bool transportAcks = request.has(StreamConfigData::kTransportAcks);
  config_ = request;
  if (repeated) {
    const bool lowersRate = request.bitrateKbps < machine_.rate.budget(now).total;
    machine_.rate.reconfigure(request.bitrateKbps, transportAcks);
    if (lowersRate) machine_.pipeline.updateBitrate(machine_.rate.budget(now).video());
    onRepeatedRequest(now);
    return;
  }

  if (request.has(StreamConfigData::kOffersOpus)) {
    machine_.log("Audio",
                 "Client offered Opus; PulseAudio monitor pipeline negotiating IMA-ADPCM "
                 "(48kHz stereo LAN / 24kHz mono WAN)");
  }
  machine_.rate.restart(request.bitrateKbps, transportAcks);
  sendTccPermissionStatus();
  startPipeline();
}

void StreamController::onRepeatedRequest(Instant now) {
  if (phase_ == Phase::Running) {
    acknowledgeAgain();
    machine_.pipeline.requestKeyframe();
    machine_.log("Config",
                 "Deduplicated identical ConfigRequest -> replied ConfigAck without pipeline rebuild");
  } else if (now >= nextRepeatLog_) {
    nextRepeatLog_ = now + kRepeatLogInterval;
    machine_.log("Config", concat("Ignored duplicate ConfigRequest while pipeline is initializing (",
                                  config_.width, "x", config_.height, "@", config_.fps, "Hz)"));
  }
}

void StreamController::selectDisplay(size_t index) {
  carryover_.activeDisplayIndex = index;
  if (phase_ != Phase::Idle) startPipeline();
}

void StreamController::startPipeline() {
  phase_ = Phase::Starting;
  startBitrate_ = config_.bitrateKbps;
  nextRepeatLog_ = Instant::min();
  media_->audio.resetAudioState();

  const auto route = media_->channel.route();
  machine_.pipeline.start(pipelineRequestFor(config_, carryover_.activeDisplayIndex, route && route->isLan()),
                          outputsInto(media_),
                          [this](const MediaPipeline::Outcome& outcome) { onOutcome(outcome); });
}

void StreamController::onOutcome(const MediaPipeline::Outcome& outcome) {
  outcome_ = outcome;
  if (!outcome.running) {
    phase_ = Phase::Idle;
    sendTccPermissionStatus();
    acknowledge();
    return;
  }
  phase_ = Phase::Running;
  machine_.injector.setTargetDisplayId(outcome.running->capture.activeDisplayId);
  keepEncoderWithinBudget(machine_.clock.now());
  acknowledge();
  logReady(*outcome.running);
}

void StreamController::logReady(const MediaPipeline::Running& running) const {
  const auto& [capture, encoder] = running;
  machine_.log("Pipeline",
               concat("Ready | X11 SHM + ", encoderName(wire::VideoCodec{encoder.activeCodec}), " ",
                      wire::codecName(wire::VideoCodec{encoder.activeCodec}), " ", capture.captureWidth, "x",
                      capture.captureHeight, "@", config_.fps, "Hz", encoder.isHdr10 ? " [HDR10]" : "",
                      " display=", carryover_.activeDisplayIndex % std::max<size_t>(capture.displayCount, 1),
                      " virtual=", yesOrNo(capture.usingVirtualDisplay),
                      " audio=", capture.audioCaptureActive ? "IMA-ADPCM" : "OFF"));
}

// The encoder starts at the configured rate, which a later request or a cut may have overtaken.
void StreamController::keepEncoderWithinBudget(Instant now) {
  const SendBudget budget = machine_.rate.budget(now);
  if (budget.total < startBitrate_) machine_.pipeline.updateBitrate(budget.video());
}

void StreamController::acknowledge() {
  lastAck_ = acknowledgementFor(config_, outcome_, machine_.permissions().missingFlags());
  send(wire::PacketType::ConfigAck, lastAck_->serialize());
}

// The viewer learns again what the running stream is; a new bit rate in the request changes nothing
// of that.
void StreamController::acknowledgeAgain() {
  send(wire::PacketType::ConfigAck, lastAck_.value_or(config_).serialize());
}

void StreamController::sendTccPermissionStatus() {
  const MacTccPermissionStatus status = machine_.permissions();
  if (status.missingFlags() != 0) {
    machine_.log("Perm", concat("Permission missing on connect | screen_recording=",
                                yesOrNo(status.screenRecordingGranted),
                                " accessibility=", yesOrNo(status.accessibilityGranted), " flags=0x",
                                std::hex, int{status.missingFlags()}));
  }

  using Header = wire::DataStreamHeader;
  const Bytes json = status.toStatusJsonData();
  const Header header{.streamId = wire::kPermissionStream.id,
                      .kind = wire::kPermissionStream.kind,
                      .flags = Header::kFirstChunk | Header::kLastChunk,
                      .seq = carryover_.controlStatusSeq++,
                      .totalLength = saturate<uint32_t>(json.size())};
  Bytes payload(Header::kSize + json.size());
  ByteWriter(payload).bytes(header.serialize()).bytes(json);
  send(wire::PacketType::DataStream, payload);
}

void StreamController::send(wire::PacketType type, ByteView payload) {
  if (const auto route = media_->channel.route())
    media_->channel.send({.type = type, .timestampUs = toTimestampUs(machine_.clock.now())}, payload,
                         route->address);
}

}  // namespace quorvane::host
