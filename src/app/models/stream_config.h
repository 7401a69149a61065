#pragma once

#include <QString>
#include <QVariantMap>
#include <array>
#include <optional>

namespace quorvane::app {

/// The codec that a session asks the host for. Listed in display order.
enum class VideoCodecOption { Auto, H264, H265, Av1 };
/// How HDR content reaches the viewer.
enum class HdrModeOption { SdrPassthrough, AutoToneMapSdr, NativeHdr10 };
/// What the host does with its physical screen during a session.
enum class ScreenOffOption { None, PrivacyCover, DimBrightness, VirtualDisplay };
/// The viewer's pointer mode.
enum class ControlMode { Mouse, Gesture };
/// The four bitrate choices of the quality controls.
enum class BitratePreset { Standard, High, Original, Unlimited };

inline constexpr std::array kVideoCodecOptions = {VideoCodecOption::Auto, VideoCodecOption::H264,
                                                  VideoCodecOption::H265, VideoCodecOption::Av1};
inline constexpr std::array kHdrModeOptions = {HdrModeOption::SdrPassthrough, HdrModeOption::AutoToneMapSdr,
                                               HdrModeOption::NativeHdr10};
inline constexpr std::array kScreenOffOptions = {ScreenOffOption::None, ScreenOffOption::PrivacyCover,
                                                 ScreenOffOption::DimBrightness,
                                                 ScreenOffOption::VirtualDisplay};
inline constexpr std::array kBitratePresets = {BitratePreset::Standard, BitratePreset::High,
                                               BitratePreset::Original, BitratePreset::Unlimited};

/// The number that the configuration map and the native engine carry.
[[nodiscard]] int wireOf(VideoCodecOption option);
[[nodiscard]] int wireOf(HdrModeOption option);
[[nodiscard]] int wireOf(ScreenOffOption option);

/// The Chinese label that the quality controls show.
[[nodiscard]] QString labelOf(VideoCodecOption option);
[[nodiscard]] QString labelOf(HdrModeOption option);
[[nodiscard]] QString labelOf(ScreenOffOption option);
[[nodiscard]] QString labelOf(ControlMode mode);
/// The one-line description of a pointer mode.
[[nodiscard]] QString subtitleOf(ControlMode mode);

/// The member name as the state file stores it: "mouse" or "gesture".
[[nodiscard]] QString nameOf(ControlMode mode);
/// The printed form: the enum's name, a point and the member's name, such as "VideoCodecOption.h264".
[[nodiscard]] QString textOf(VideoCodecOption option);
[[nodiscard]] QString textOf(HdrModeOption option);
[[nodiscard]] QString textOf(ScreenOffOption option);
[[nodiscard]] QString textOf(ControlMode mode);
[[nodiscard]] QString textOf(BitratePreset preset);

/// The member of that wire number; an unknown number gives the first member's fallback
/// (auto, autoToneMapSdr, none).
[[nodiscard]] VideoCodecOption videoCodecFromWire(int wire);
[[nodiscard]] HdrModeOption hdrModeFromWire(int wire);
[[nodiscard]] ScreenOffOption screenOffFromWire(int wire);
/// "gesture", "nativeTouch" and "directTouch" give gesture; anything else, or nothing, mouse.
[[nodiscard]] ControlMode controlModeFromName(const std::optional<QString>& name);

[[nodiscard]] QString titleOf(BitratePreset preset);
[[nodiscard]] QString captionOf(BitratePreset preset);
[[nodiscard]] int kbpsOf(BitratePreset preset);

/// The fields that `StreamConfig::copyWith` may replace; an empty one keeps the current value.
struct StreamConfigChanges {
  std::optional<int> width;
  std::optional<int> height;
  std::optional<int> fps;
  std::optional<int> bitrateKbps;
  std::optional<VideoCodecOption> codec;
  std::optional<HdrModeOption> hdrMode;
  std::optional<ScreenOffOption> screenOff;
  std::optional<bool> chroma444;
};

/// What the user chooses for a session: sent to the engine and kept in the state file. A value:
/// copy it freely, change it only through `copyWith`.
struct StreamConfig {
  static constexpr int kMinWidth = 640;
  static constexpr int kMaxWidth = 4096;
  static constexpr int kMinHeight = 360;
  static constexpr int kMaxHeight = 2160;
  static constexpr int kMinBitrateKbps = 4000;
  static constexpr int kMaxBitrateKbps = 100000;

  int width = 1920;
  int height = 1080;
  int fps = 60;
  int bitrateKbps = 12000;
  VideoCodecOption codec = VideoCodecOption::Auto;
  HdrModeOption hdrMode = HdrModeOption::AutoToneMapSdr;
  ScreenOffOption screenOff = ScreenOffOption::None;
  bool chroma444 = false;

  /// A new record with the given fields, width and height clamped and made even, the bitrate
  /// clamped, and no 4:4:4 chroma with native HDR10. The frame rate is kept as given.
  [[nodiscard]] StreamConfig copyWith(const StreamConfigChanges& changes = {}) const;

  /// "width", "height", "fps", "bitrateKbps", "codec", "hdrMode", "screenOff" (wire numbers) and
  /// "chroma444": the engine's configuration argument and the state file's value.
  [[nodiscard]] QVariantMap toMap() const;
  /// The record of a map in the form that `toMap` gives; a missing or malformed key keeps `base`'s
  /// value, and the result keeps the limits of `copyWith`.
  [[nodiscard]] static StreamConfig fromMap(const QVariantMap& map, const StreamConfig& base);

  friend bool operator==(const StreamConfig&, const StreamConfig&) = default;
};

}  // namespace quorvane::app
