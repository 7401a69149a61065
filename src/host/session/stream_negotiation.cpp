#include "host/session/stream_negotiation.h"

#include <tuple>

#include "host/rate/path_limits.h"

namespace quorvane::host {
namespace {

using wire::StreamConfigData;

constexpr uint32_t kRelayLongSide = 1920;
constexpr uint32_t kRelayShortSide = 1080;
constexpr uint32_t kLeastWidth = 320;
constexpr uint32_t kLeastHeight = 240;
constexpr uint16_t kRelayFps = 45;
constexpr uint16_t kFastRelayFps = 60;

constexpr uint16_t kUltraResWidth = 3840;
constexpr Kbps kUltraResBitrate = 25'000_kbps;

constexpr uint8_t kPrivacyCover = 1;
constexpr uint8_t kVirtualDisplay = 3;

// In whole numbers, so that the side that decides comes out exact.
void shrinkForRelay(StreamConfigData& config) {
  const uint32_t longSide = std::max(config.width, config.height);
  const uint32_t shortSide = std::min(config.width, config.height);
  if (longSide <= kRelayLongSide && shortSide <= kRelayShortSide) return;

  const bool longSideDecides = longSide * kRelayShortSide > shortSide * kRelayLongSide;
  const auto scaled = [&](uint32_t side, uint32_t least) {
    const uint32_t exact =
        longSideDecides ? side * kRelayLongSide / longSide : side * kRelayShortSide / shortSide;
    return static_cast<uint16_t>(std::max(exact & ~1U, least));
  };
  config.width = scaled(config.width, kLeastWidth);
  config.height = scaled(config.height, kLeastHeight);
}

}  // namespace

StreamConfigData convergeForRelay(StreamConfigData request, Kbps relayMax) {
  request.bitrateKbps =
      PathLimits{.configured = request.bitrateKbps, .onRelay = true, .relayMax = relayMax}.ceiling();
  shrinkForRelay(request);
  request.fps =
      std::min(request.fps, request.bitrateKbps > PathLimits::kRelayDefault ? kFastRelayFps : kRelayFps);
  return request;
}

bool hasSameSettings(const StreamConfigData& a, const StreamConfigData& b) {
  const auto settings = [](const StreamConfigData& config) {
    return std::tuple(config.width, config.height, config.fps, config.codec, config.hdrMode, config.screenOff,
                      config.has(StreamConfigData::kDistinguishesRequest));
  };
  return settings(a) == settings(b);
}

MediaPipeline::Request pipelineRequestFor(const StreamConfigData& config, size_t displayIndex, bool isLan) {
  const bool ultraRes = isLan && config.width >= kUltraResWidth && config.bitrateKbps >= kUltraResBitrate;
  return {.capture = {.width = config.width,
                      .height = config.height,
                      .fps = config.fps,
                      .wantHdr10 = config.hdrMode == wire::HdrMode::NativeHdr10,
                      .displayIndex = displayIndex,
                      .wantVirtualDisplay =
                          config.screenOff == kPrivacyCover || config.screenOff == kVirtualDisplay,
                      .isLan = isLan,
                      .allowNativeUltraRes = ultraRes},
          .bitrate = config.bitrateKbps,
          .codec = static_cast<uint8_t>(config.codec)};
}

StreamConfigData acknowledgementFor(const StreamConfigData& config, const MediaPipeline::Outcome& outcome,
                                    uint16_t missingPermissions) {
  StreamConfigData ack = config;
  ack.reserved = missingPermissions;
  ack.flags = StreamConfigData::kAlwaysSet;
  if (outcome.supportsVirtualDisplay) ack.flags |= StreamConfigData::kVirtualDisplayAvailable;
  if (!outcome.running) return ack;

  const auto& [capture, encoder] = *outcome.running;
  ack.width = saturate<uint16_t>(capture.captureWidth);
  ack.height = saturate<uint16_t>(capture.captureHeight);
  ack.codec = static_cast<wire::VideoCodec>(encoder.activeCodec);
  ack.flags |= StreamConfigData::kTransportAcks;
  if (encoder.isHdr10) ack.flags |= StreamConfigData::kToneMapped | StreamConfigData::kNativeHdr10;
  if (capture.usingVirtualDisplay) ack.flags |= StreamConfigData::kFromVirtualDisplay;
  return ack;
}

}  // namespace quorvane::host
