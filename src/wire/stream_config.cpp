#include "wire/stream_config.h"

#include <nlohmann/json.hpp>

namespace quorvane::wire {
namespace {

uint16_t evenWithin(uint16_t value, uint16_t least, uint16_t most) {
  return std::clamp(value, least, most) & ~1;
}

template <std::unsigned_integral Field>
Field numberOr(const nlohmann::json& map, const char* key, Field fallback) {
  const auto entry = map.find(key);
  if (entry == map.end() || !entry->is_number()) return fallback;
  const double number = entry->template get<double>();
  return number > 0 ? static_cast<Field>(std::min<double>(number, std::numeric_limits<Field>::max())) : 0;
}

}  // namespace

std::optional<StreamConfigData> StreamConfigData::parse(ByteView payload) {
  ByteReader in(payload);
  return in.ifWhole(StreamConfigData{.width = in.u16(),
                                     .height = in.u16(),
                                     .fps = in.u16(),
                                     .bitrateKbps = {in.u32()},
                                     .codec = VideoCodec{in.u8()},
                                     .hdrMode = HdrMode{in.u8()},
                                     .screenOff = in.u8(),
                                     .flags = in.u8(),
                                     .sessionToken = in.u32(),
                                     .reserved = in.u16()});
}

std::optional<StreamConfigData> StreamConfigData::parseWithHostLimits(ByteView payload) {
  auto config = parse(payload);
  if (!config) return std::nullopt;
  config->width = evenWithin(config->width, 640, 7680);
  config->height = evenWithin(config->height, 360, 4320);
  config->fps = std::clamp<uint16_t>(config->fps, 30, 120);
  config->bitrateKbps = std::clamp(config->bitrateKbps, 1500_kbps, 80000_kbps);
  return config;
}

StreamConfigData StreamConfigData::fromMap(const nlohmann::json& map) {
  const StreamConfigData usual;
  return {.width = numberOr(map, "width", usual.width),
          .height = numberOr(map, "height", usual.height),
          .fps = numberOr(map, "fps", usual.fps),
          .bitrateKbps = {numberOr(map, "bitrateKbps", usual.bitrateKbps.value)},
          .codec = VideoCodec{numberOr(map, "codec", static_cast<uint8_t>(usual.codec))},
          .hdrMode = HdrMode{numberOr(map, "hdrMode", static_cast<uint8_t>(usual.hdrMode))},
          .screenOff = numberOr(map, "screenOff", usual.screenOff)};
}

std::array<uint8_t, StreamConfigData::kSize> StreamConfigData::serialize() const {
  std::array<uint8_t, kSize> bytes;
  ByteWriter out(bytes);
  out.u16(width).u16(height).u16(fps).u32(bitrateKbps.value);
  out.u8(static_cast<uint8_t>(codec)).u8(static_cast<uint8_t>(hdrMode)).u8(screenOff).u8(flags);
  out.u32(sessionToken).u16(reserved);
  return bytes;
}

std::string_view codecName(VideoCodec codec) {
  switch (codec) {
    case VideoCodec::H264:
      return "H.264";
    case VideoCodec::Hevc:
      return "H.265";
    case VideoCodec::Av1:
      return "AV1";
    default:
      return "Auto";
  }
}

}  // namespace quorvane::wire
