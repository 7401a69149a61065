#pragma once

#include <nlohmann/json_fwd.hpp>

#include <optional>

#include "base/bytes.h"
#include "base/units.h"

namespace quorvane::wire {

enum class VideoCodec : uint8_t { Auto = 0, H264 = 1, Hevc = 2, Av1 = 3 };
enum class HdrMode : uint8_t { SdrPassthrough = 0, AutoToneMapSdr = 1, NativeHdr10 = 2 };

/// "H.264", "H.265", "AV1", or "Auto" for any other value.
[[nodiscard]] std::string_view codecName(VideoCodec codec);

/// The stream that a viewer asks for, or that the host says it sends.
struct StreamConfigData {
  static constexpr size_t kSize = 20;

  // Bits of `flags`.
  static constexpr uint8_t kToneMapped = 0x01;
  static constexpr uint8_t kFromVirtualDisplay = 0x02;
  static constexpr uint8_t kAlwaysSet = 0x04;
  static constexpr uint8_t kNativeHdr10 = 0x08;
  static constexpr uint8_t kVirtualDisplayAvailable = 0x10;
  static constexpr uint8_t kOffersOpus = 0x20;
  static constexpr uint8_t kDistinguishesRequest = 0x40;  ///< Requests that differ here are no repeats.
  static constexpr uint8_t kTransportAcks = 0x80;

  // Bits of `reserved`, in an acknowledgement.
  static constexpr uint16_t kMissingScreenRecording = 5;
  static constexpr uint16_t kMissingAccessibility = 2;

  uint16_t width = 1920;
  uint16_t height = 1080;
  uint16_t fps = 60;
  Kbps bitrateKbps = 12000_kbps;
  VideoCodec codec = VideoCodec::Auto;
  HdrMode hdrMode = HdrMode::AutoToneMapSdr;
  uint8_t screenOff = 0;
  uint8_t flags = kTransportAcks | kAlwaysSet;
  uint32_t sessionToken = 0;
  uint16_t reserved = 0;

  /// The fields as sent.
  [[nodiscard]] static std::optional<StreamConfigData> parse(ByteView payload);
  /// The host's reader: size, frame rate and bit rate brought within what it can encode.
  [[nodiscard]] static std::optional<StreamConfigData> parseWithHostLimits(ByteView payload);
  /// From the user interface's map. What is missing or no number keeps its default.
  [[nodiscard]] static StreamConfigData fromMap(const nlohmann::json& map);
  [[nodiscard]] std::array<uint8_t, kSize> serialize() const;

  [[nodiscard]] bool has(uint8_t flag) const { return (flags & flag) != 0; }

  friend bool operator==(const StreamConfigData&, const StreamConfigData&) = default;
};

}  // namespace quorvane::wire
