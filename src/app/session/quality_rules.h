#pragma once

#include <QSize>
#include <QString>
#include <array>
#include <optional>

#include "app/models/stream_config.h"
#include "app/models/stream_stats.h"

namespace quorvane::app {

/// The rules of the quality choices that the live control drawer and the pre-session quality sheet
/// share: which chip is selected, what a tap makes of the configuration, and the notes beside them.
/// Every change goes through `StreamConfig::copyWith`, which keeps the configuration's limits. Pure.
namespace quality_rules {

/// A scene preset: one tap sets the frame rate, the bitrate step's rate and the codec together.
struct ScenePreset {
  QString drawerLabel;
  QString sheetLabel;
  int fps;
  BitratePreset step;
  VideoCodecOption codec;
};
inline const std::array<ScenePreset, 3> kScenePresets = {{
    {QStringLiteral("高清 60"), QStringLiteral("高清 · 60Hz"), 60, BitratePreset::High,
     VideoCodecOption::Auto},
    {QStringLiteral("原画 120"), QStringLiteral("原画 · 120Hz"), 120, BitratePreset::Original,
     VideoCodecOption::H265},
    {QStringLiteral("无上限"), QStringLiteral("无上限 · 120Hz"), 120, BitratePreset::Unlimited,
     VideoCodecOption::H265},
}};

inline constexpr std::array kFrameRates = {30, 60, 90, 120};
/// The display scales in percent; 0 is the host's own.
inline constexpr std::array kDisplayScales = {0, 100, 125, 150, 175, 200, 250};

/// A size chip of the virtual display.
struct SizeChip {
  QString label;
  QSize size;
};
inline const std::array<SizeChip, 3> kFixedSizes = {{
    {QStringLiteral("1080p"), {1920, 1080}},
    {QStringLiteral("2K"), {2560, 1440}},
    {QStringLiteral("4K"), {3840, 2160}},
}};

/// The drawer's bounds for the window's own size, narrower than the configuration's.
inline constexpr QSize kLocalMin{640, 360};
inline constexpr QSize kLocalMax{3840, 2160};

/// The step that a bitrate falls in: above 50000 unlimited, above 18000 original, above 6000 high.
[[nodiscard]] BitratePreset stepOf(int bitrateKbps);
[[nodiscard]] bool presetSelected(const StreamConfig& config, int preset);
[[nodiscard]] StreamConfig withPreset(const StreamConfig& config, int preset);
[[nodiscard]] StreamConfig withStep(const StreamConfig& config, BitratePreset step);
/// Native HDR10 cannot be carried by H.264: that codec becomes H.265 in the same change.
[[nodiscard]] StreamConfig withHdrMode(const StreamConfig& config, HdrModeOption mode);

/// What turning 4:4:4 on or off makes of the configuration, and whether the user is told that the
/// HDR mode moved to tone mapping to make room for it.
struct Chroma444Change {
  StreamConfig config;
  bool hdrSwitched = false;
};
[[nodiscard]] Chroma444Change withChroma444(const StreamConfig& config, bool on);
inline const QString kChroma444HdrToast =
    QStringLiteral("YUV 4:4:4 与原生 10-bit HDR10 互斥，已切换为 HDR 智能转 SDR");
/// The switch's value: on only when supported, asked for and not under native HDR10.
[[nodiscard]] bool chroma444Shown(const StreamConfig& config, bool supported);
/// The drawer's note under the 4:4:4 switch, from the statistics seen when it opened.
[[nodiscard]] QString chroma444DrawerNote(const StreamConfig& config, bool supported,
                                          const StreamStats& stats);
/// The sheet's subtitle of its 4:4:4 row.
[[nodiscard]] QString chroma444SheetSubtitle(const StreamConfig& config, bool supported);
[[nodiscard]] QString hdrDescription(HdrModeOption mode);

/// A codec's label up to its first blank, as the drawer shows it.
[[nodiscard]] QString shortLabelOf(VideoCodecOption codec);
[[nodiscard]] QString displayScaleLabel(int percent);
/// The caption beside the display scale's label.
[[nodiscard]] QString displayScaleCaption(int percent);

/// The window in physical pixels: its longest and shortest side times the pixel ratio, each rounded
/// and then lowered to an even number.
[[nodiscard]] QSize localSize(double logicalWidth, double logicalHeight, double devicePixelRatio);
/// The window's size within the drawer's bounds, each side even.
[[nodiscard]] QSize clampedLocalSize(QSize local);
/// The size typed into the two fields: a text that is not a decimal number keeps that side of
/// `config`. Nothing when the result is the configuration's size already.
[[nodiscard]] std::optional<QSize> typedSize(const StreamConfig& config, const QString& width,
                                             const QString& height);
/// The typed size, also when it is the configuration's (the drawer's apply button sends it anyway).
[[nodiscard]] QSize typedSizeOrCurrent(const StreamConfig& config, const QString& width,
                                       const QString& height);

/// The drawer's width for a window of that logical size.
[[nodiscard]] double drawerWidth(double windowWidth, double windowHeight);
/// The drawer's figures line, from the statistics seen when it opened.
[[nodiscard]] QString drawerFigures(const StreamStats& stats);
/// Whether the virtual display counts as active: the host's word once connected, the choice before.
[[nodiscard]] bool virtualDisplayActive(const StreamConfig& config, const StreamStats& stats);

}  // namespace quality_rules
}  // namespace quorvane::app
