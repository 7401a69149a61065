#include "app/session/quality_rules.h"

#include <algorithm>
#include <cmath>

#include "app/design/layout_rules.h"

namespace quorvane::app::quality_rules {
namespace {

constexpr int kUnlimitedAbove = 50000;
constexpr int kOriginalAbove = 18000;
constexpr int kHighAbove = 6000;

constexpr double kTabletDrawerWidth = 360;
constexpr double kLandscapeShare = 0.43;
constexpr double kLandscapeMin = 300;
constexpr double kLandscapeMax = 364;
constexpr double kPortraitShare = 0.84;
constexpr double kPortraitMax = 340;

int evenBelow(int value) {
  return value & ~1;
}

std::optional<int> decimal(const QString& text) {
  bool ok = false;
  const int value = text.trimmed().toInt(&ok, 10);
  return ok ? std::optional(value) : std::nullopt;
}

}  // namespace

BitratePreset stepOf(int bitrateKbps) {
  if (bitrateKbps > kUnlimitedAbove) return BitratePreset::Unlimited;
  if (bitrateKbps > kOriginalAbove) return BitratePreset::Original;
  if (bitrateKbps > kHighAbove) return BitratePreset::High;
  return BitratePreset::Standard;
}

bool presetSelected(const StreamConfig& config, int preset) {
  if (preset < 0 || preset >= static_cast<int>(kScenePresets.size())) return false;
  const ScenePreset& scene = kScenePresets[preset];
  return config.fps == scene.fps && stepOf(config.bitrateKbps) == scene.step;
}

StreamConfig withPreset(const StreamConfig& config, int preset) {
  if (preset < 0 || preset >= static_cast<int>(kScenePresets.size())) return config;
  const ScenePreset& scene = kScenePresets[preset];
  return config.copyWith({.fps = scene.fps, .bitrateKbps = kbpsOf(scene.step), .codec = scene.codec});
}

StreamConfig withStep(const StreamConfig& config, BitratePreset step) {
  return config.copyWith({.bitrateKbps = kbpsOf(step)});
}

StreamConfig withHdrMode(const StreamConfig& config, HdrModeOption mode) {
  const bool needsHevc = mode == HdrModeOption::NativeHdr10 && config.codec == VideoCodecOption::H264;
  return config.copyWith(
      {.codec = needsHevc ? std::optional(VideoCodecOption::H265) : std::nullopt, .hdrMode = mode});
}

Chroma444Change withChroma444(const StreamConfig& config, bool on) {
  const bool hdrSwitched = on && config.hdrMode == HdrModeOption::NativeHdr10;
  const HdrModeOption mode = hdrSwitched ? HdrModeOption::AutoToneMapSdr : config.hdrMode;
  return {.config = config.copyWith({.hdrMode = mode, .chroma444 = on}), .hdrSwitched = hdrSwitched};
}

bool chroma444Shown(const StreamConfig& config, bool supported) {
  return supported && config.chroma444 && config.hdrMode != HdrModeOption::NativeHdr10;
}

QString chroma444DrawerNote(const StreamConfig& config, bool supported, const StreamStats& stats) {
  if (!supported) return QStringLiteral("当前设备硬解不支持 4:4:4");
  if (config.hdrMode == HdrModeOption::NativeHdr10) return QStringLiteral("与原生 10-bit HDR10 互斥");
  if (stats.connected && config.chroma444) {
    return stats.chroma444Active ? QStringLiteral("当前已启用端到端 YUV 4:4:4 色彩无损串流")
                                 : QStringLiteral("当前主机/设备不支持 4:4:4 硬编解，已自动安全回落 4:2:0");
  }
  return QStringLiteral("局域网/高带宽下推荐开启，显著提升代码与表格锐度");
}

QString chroma444SheetSubtitle(const StreamConfig& config, bool supported) {
  if (!supported) return QStringLiteral("当前设备硬解不支持 4:4:4");
  if (config.hdrMode == HdrModeOption::NativeHdr10) {
    return QStringLiteral("与原生 10-bit HDR10 互斥，开启将自动切回 SDR 智能映射");
  }
  if (config.chroma444)
    return QStringLiteral("文字/代码/纯色 UI 零色度半采样发虚（不支持时自动安全回落 4:2:0）");
  return QStringLiteral("默认 YUV 4:2:0，局域网/高带宽开启可显著提升红绿小字锐度");
}

QString hdrDescription(HdrModeOption mode) {
  switch (mode) {
    case HdrModeOption::NativeHdr10:
      return QStringLiteral(
          "端到端 10-bit BT.2020 PQ (ST.2084) 原生 HDR10 直出（安卓自动切换 SurfaceView 硬件 HDR 图层）");
    case HdrModeOption::AutoToneMapSdr:
      return QStringLiteral("BT.2390 保色相柔膝映射：被控端开启 HDR 时自动消除过曝、过饱和与色偏");
    case HdrModeOption::SdrPassthrough:
      return QStringLiteral("原始 8-bit Rec.709 SDR 直出");
  }
  return {};
}

QString shortLabelOf(VideoCodecOption codec) {
  const QString label = labelOf(codec);
  const qsizetype blank = label.indexOf(u' ');
  return blank < 0 ? label : label.left(blank);
}

QString displayScaleLabel(int percent) {
  if (percent == 0) return QStringLiteral("默认");
  if (percent == 175 || percent == 200) return QString::number(percent) + QStringLiteral("% · 推荐");
  return QString::number(percent) + u'%';
}

QString displayScaleCaption(int percent) {
  if (percent == 0) return QStringLiteral("默认（断开还原）");
  return QString::number(percent) + QStringLiteral("%（断开还原）");
}

QSize localSize(double logicalWidth, double logicalHeight, double devicePixelRatio) {
  const double ratio = devicePixelRatio > 0 ? devicePixelRatio : 1;
  const double longest = std::max(logicalWidth, logicalHeight) * ratio;
  const double shortest = std::min(logicalWidth, logicalHeight) * ratio;
  return {evenBelow(static_cast<int>(std::lround(longest))),
          evenBelow(static_cast<int>(std::lround(shortest)))};
}

QSize clampedLocalSize(QSize local) {
  return {evenBelow(std::clamp(local.width(), kLocalMin.width(), kLocalMax.width())),
          evenBelow(std::clamp(local.height(), kLocalMin.height(), kLocalMax.height()))};
}

QSize typedSizeOrCurrent(const StreamConfig& config, const QString& width, const QString& height) {
  return {decimal(width).value_or(config.width), decimal(height).value_or(config.height)};
}

std::optional<QSize> typedSize(const StreamConfig& config, const QString& width, const QString& height) {
  const QSize typed = typedSizeOrCurrent(config, width, height);
  if (typed == QSize(config.width, config.height)) return std::nullopt;
  return typed;
}

double drawerWidth(double windowWidth, double windowHeight) {
  if (design::isTablet({windowWidth, windowHeight})) return kTabletDrawerWidth;
  if (windowWidth > windowHeight)
    return std::clamp(windowWidth * kLandscapeShare, kLandscapeMin, kLandscapeMax);
  return std::min(windowWidth * kPortraitShare, kPortraitMax);
}

QString drawerFigures(const StreamStats& stats) {
  if (!stats.connected) return QStringLiteral("实时控制面板");
  return QString::number(stats.fps) + QStringLiteral("fps · ") + QString::number(stats.rttMs) +
         QStringLiteral("ms · ") + QString::number(stats.bitrateMbps, 'f', 1) + u'M';
}

bool virtualDisplayActive(const StreamConfig& config, const StreamStats& stats) {
  return stats.connected ? stats.virtualDisplayActive : config.screenOff == ScreenOffOption::VirtualDisplay;
}

}  // namespace quorvane::app::quality_rules
