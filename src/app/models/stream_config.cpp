#include "app/models/stream_config.h"

#include <algorithm>

namespace quorvane::app {
namespace {

template <typename Enum, size_t Count>
Enum fromWireOr(const std::array<Enum, Count>& members, int wire, Enum fallback) {
  for (Enum member : members) {
    if (wireOf(member) == wire) return member;
  }
  return fallback;
}

template <typename Enum, size_t Count>
std::optional<Enum> memberOf(const std::array<Enum, Count>& members, const QVariant& wire) {
  bool ok = false;
  const int number = wire.toInt(&ok);
  if (!ok) return std::nullopt;
  for (Enum member : members) {
    if (wireOf(member) == number) return member;
  }
  return std::nullopt;
}

std::optional<int> integerOf(const QVariant& value) {
  bool ok = false;
  const int number = value.toInt(&ok);
  return ok ? std::optional(number) : std::nullopt;
}

}  // namespace

int wireOf(VideoCodecOption option) {
  return static_cast<int>(option);
}
int wireOf(HdrModeOption option) {
  return static_cast<int>(option);
}
int wireOf(ScreenOffOption option) {
  return static_cast<int>(option);
}

QString labelOf(VideoCodecOption option) {
  switch (option) {
    case VideoCodecOption::Auto:
      return QStringLiteral("自动 (优先硬编)");
    case VideoCodecOption::H264:
      return QStringLiteral("H.264 (AVC)");
    case VideoCodecOption::H265:
      return QStringLiteral("H.265 (HEVC)");
    case VideoCodecOption::Av1:
      return QStringLiteral("AV1");
  }
  return {};
}

QString labelOf(HdrModeOption option) {
  switch (option) {
    case HdrModeOption::SdrPassthrough:
      return QStringLiteral("关闭 SDR");
    case HdrModeOption::AutoToneMapSdr:
      return QStringLiteral("HDR 智能转 SDR");
    case HdrModeOption::NativeHdr10:
      return QStringLiteral("原生 10-bit HDR10");
  }
  return {};
}

QString labelOf(ScreenOffOption option) {
  switch (option) {
    case ScreenOffOption::None:
      return QStringLiteral("关闭");
    case ScreenOffOption::PrivacyCover:
      return QStringLiteral("隐私黑屏遮罩");
    case ScreenOffOption::DimBrightness:
      return QStringLiteral("压低屏幕亮度");
    case ScreenOffOption::VirtualDisplay:
      return QStringLiteral("虚拟超级屏（物理熄屏）");
  }
  return {};
}

QString labelOf(ControlMode mode) {
  return mode == ControlMode::Gesture ? QStringLiteral("手势") : QStringLiteral("鼠标");
}

QString subtitleOf(ControlMode mode) {
  return mode == ControlMode::Gesture
             ? QStringLiteral("直触与多指手势 · 指哪点哪 · 长按右键 · 拖动滑屏 · 双指缩放/滚动")
             : QStringLiteral("精准指针操控 · 单指滑动移指针 · 单击左键 · 双指单击右键 · 双指滚轮");
}

QString nameOf(ControlMode mode) {
  return mode == ControlMode::Gesture ? QStringLiteral("gesture") : QStringLiteral("mouse");
}

QString textOf(VideoCodecOption option) {
  static const char* const names[] = {"auto", "h264", "h265", "av1"};
  return QStringLiteral("VideoCodecOption.") + QLatin1StringView(names[static_cast<int>(option)]);
}

QString textOf(HdrModeOption option) {
  static const char* const names[] = {"sdrPassthrough", "autoToneMapSdr", "nativeHdr10"};
  return QStringLiteral("HdrModeOption.") + QLatin1StringView(names[static_cast<int>(option)]);
}

QString textOf(ScreenOffOption option) {
  static const char* const names[] = {"none", "privacyCover", "dimBrightness", "virtualDisplay"};
  return QStringLiteral("ScreenOffOption.") + QLatin1StringView(names[static_cast<int>(option)]);
}

QString textOf(ControlMode mode) {
  return QStringLiteral("ControlMode.") + nameOf(mode);
}

QString textOf(BitratePreset preset) {
  static const char* const names[] = {"standard", "high", "original", "unlimited"};
  return QStringLiteral("BitratePreset.") + QLatin1StringView(names[static_cast<int>(preset)]);
}

VideoCodecOption videoCodecFromWire(int wire) {
  return fromWireOr(kVideoCodecOptions, wire, VideoCodecOption::Auto);
}

HdrModeOption hdrModeFromWire(int wire) {
  return fromWireOr(kHdrModeOptions, wire, HdrModeOption::AutoToneMapSdr);
}

ScreenOffOption screenOffFromWire(int wire) {
  return fromWireOr(kScreenOffOptions, wire, ScreenOffOption::None);
}

ControlMode controlModeFromName(const std::optional<QString>& name) {
  if (!name) return ControlMode::Mouse;
  if (*name == u"gesture" || *name == u"nativeTouch" || *name == u"directTouch") return ControlMode::Gesture;
  return ControlMode::Mouse;
}

QString titleOf(BitratePreset preset) {
  switch (preset) {
    case BitratePreset::Standard:
      return QStringLiteral("标清");
    case BitratePreset::High:
      return QStringLiteral("高清");
    case BitratePreset::Original:
      return QStringLiteral("原画");
    case BitratePreset::Unlimited:
      return QStringLiteral("无上限");
  }
  return {};
}

QString captionOf(BitratePreset preset) {
  switch (preset) {
    case BitratePreset::Standard:
      return QStringLiteral("4 Mbps");
    case BitratePreset::High:
      return QStringLiteral("12 Mbps");
    case BitratePreset::Original:
      return QStringLiteral("30 Mbps");
    case BitratePreset::Unlimited:
      return QStringLiteral("不限码率");
  }
  return {};
}

int kbpsOf(BitratePreset preset) {
  switch (preset) {
    case BitratePreset::Standard:
      return 4000;
    case BitratePreset::High:
      return 12000;
    case BitratePreset::Original:
      return 30000;
    case BitratePreset::Unlimited:
      return 100000;
  }
  return 0;
}

StreamConfig StreamConfig::copyWith(const StreamConfigChanges& changes) const {
  StreamConfig next = *this;
  next.width = std::clamp(changes.width.value_or(width), kMinWidth, kMaxWidth);
  next.height = std::clamp(changes.height.value_or(height), kMinHeight, kMaxHeight);
  next.hdrMode = changes.hdrMode.value_or(hdrMode);
  next.chroma444 = next.hdrMode == HdrModeOption::NativeHdr10 ? false : changes.chroma444.value_or(chroma444);
  next.fps = changes.fps.value_or(fps);
  next.bitrateKbps = std::clamp(changes.bitrateKbps.value_or(bitrateKbps), kMinBitrateKbps, kMaxBitrateKbps);
  next.codec = changes.codec.value_or(codec);
  next.screenOff = changes.screenOff.value_or(screenOff);
  // The limits are even, so clearing the lowest bit keeps the size within them.
  next.width &= ~1;
  next.height &= ~1;
  return next;
}

QVariantMap StreamConfig::toMap() const {
  return {
      {QStringLiteral("width"), width},
      {QStringLiteral("height"), height},
      {QStringLiteral("fps"), fps},
      {QStringLiteral("bitrateKbps"), bitrateKbps},
      {QStringLiteral("codec"), wireOf(codec)},
      {QStringLiteral("hdrMode"), wireOf(hdrMode)},
      {QStringLiteral("screenOff"), wireOf(screenOff)},
      {QStringLiteral("chroma444"), chroma444},
  };
}

StreamConfig StreamConfig::fromMap(const QVariantMap& map, const StreamConfig& base) {
  const QVariant flag = map.value(QStringLiteral("chroma444"));
  return base.copyWith({
      .width = integerOf(map.value(QStringLiteral("width"))),
      .height = integerOf(map.value(QStringLiteral("height"))),
      .fps = integerOf(map.value(QStringLiteral("fps"))),
      .bitrateKbps = integerOf(map.value(QStringLiteral("bitrateKbps"))),
      .codec = memberOf(kVideoCodecOptions, map.value(QStringLiteral("codec"))),
      .hdrMode = memberOf(kHdrModeOptions, map.value(QStringLiteral("hdrMode"))),
      .screenOff = memberOf(kScreenOffOptions, map.value(QStringLiteral("screenOff"))),
      .chroma444 = flag.typeId() == QMetaType::Bool ? std::optional(flag.toBool()) : std::nullopt,
  });
}

}  // namespace quorvane::app
