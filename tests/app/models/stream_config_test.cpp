#include "app/models/stream_config.h"

#include <gtest/gtest.h>

namespace quorvane::app {
namespace {

struct CopyCase {
  const char* what;
  StreamConfig start;
  StreamConfigChanges changes;
  StreamConfig expected;
};

StreamConfig with(int width, int height, int fps, int kbps, HdrModeOption hdr = HdrModeOption::AutoToneMapSdr,
                  bool chroma444 = false) {
  StreamConfig config;
  config.width = width;
  config.height = height;
  config.fps = fps;
  config.bitrateKbps = kbps;
  config.hdrMode = hdr;
  config.chroma444 = chroma444;
  return config;
}

TEST(StreamConfig, CopiesKeepTheLimits) {
  const StreamConfig base;
  const CopyCase cases[] = {
      {"too wide", base, {.width = 7681}, with(4096, 1080, 60, 12000)},
      {"odd width", base, {.width = 1921}, with(1920, 1080, 60, 12000)},
      {"odd height", base, {.height = 1081}, with(1920, 1080, 60, 12000)},
      {"too low", base, {.height = 100}, with(1920, 360, 60, 12000)},
      {"too narrow", base, {.width = 10}, with(640, 1080, 60, 12000)},
      {"bitrate too low", base, {.bitrateKbps = 500}, with(1920, 1080, 60, 4000)},
      {"bitrate too high", base, {.bitrateKbps = 250000}, with(1920, 1080, 60, 100000)},
      {"frame rate unbounded", base, {.fps = 240}, with(1920, 1080, 240, 12000)},
      {"as read from a file", with(7680, 1080, 60, 12000), {}, with(4096, 1080, 60, 12000)},
      {"HDR10 refuses 4:4:4",
       base,
       {.hdrMode = HdrModeOption::NativeHdr10, .chroma444 = true},
       with(1920, 1080, 60, 12000, HdrModeOption::NativeHdr10)},
      {"4:4:4 asked of an HDR10 record",
       with(1920, 1080, 60, 12000, HdrModeOption::NativeHdr10),
       {.chroma444 = true},
       with(1920, 1080, 60, 12000, HdrModeOption::NativeHdr10)},
      {"4:4:4 with SDR",
       base,
       {.chroma444 = true},
       with(1920, 1080, 60, 12000, HdrModeOption::AutoToneMapSdr, true)},
  };
  for (const auto& [what, start, changes, expected] : cases) {
    EXPECT_EQ(start.copyWith(changes), expected) << what;
  }
}

TEST(StreamConfig, MapOfTheDefaultConfiguration) {
  const QVariantMap expected = {{"width", 1920}, {"height", 1080}, {"fps", 60},      {"bitrateKbps", 12000},
                                {"codec", 0},    {"hdrMode", 1},   {"screenOff", 0}, {"chroma444", false}};
  EXPECT_EQ(StreamConfig().toMap(), expected);
  StreamConfig chosen;
  chosen.codec = VideoCodecOption::H265;
  chosen.screenOff = ScreenOffOption::VirtualDisplay;
  chosen.hdrMode = HdrModeOption::SdrPassthrough;
  EXPECT_EQ(chosen.toMap().value("codec"), 2);
  EXPECT_EQ(chosen.toMap().value("screenOff"), 3);
  EXPECT_EQ(chosen.toMap().value("hdrMode"), 0);
}

TEST(StreamConfig, OptionsFromWireNumbersAndNames) {
  EXPECT_EQ(videoCodecFromWire(7), VideoCodecOption::Auto);
  EXPECT_EQ(videoCodecFromWire(3), VideoCodecOption::Av1);
  EXPECT_EQ(hdrModeFromWire(-1), HdrModeOption::AutoToneMapSdr);
  EXPECT_EQ(hdrModeFromWire(2), HdrModeOption::NativeHdr10);
  EXPECT_EQ(screenOffFromWire(9), ScreenOffOption::None);
  EXPECT_EQ(screenOffFromWire(1), ScreenOffOption::PrivacyCover);

  EXPECT_EQ(controlModeFromName(QStringLiteral("touchpad")), ControlMode::Mouse);
  EXPECT_EQ(controlModeFromName(std::nullopt), ControlMode::Mouse);
  for (const char* name : {"gesture", "nativeTouch", "directTouch"}) {
    EXPECT_EQ(controlModeFromName(QString::fromLatin1(name)), ControlMode::Gesture) << name;
  }
}

TEST(StreamConfig, LabelsAndPresetsAsTheControlsShowThem) {
  EXPECT_EQ(labelOf(VideoCodecOption::Auto), QStringLiteral("自动 (优先硬编)"));
  EXPECT_EQ(labelOf(HdrModeOption::NativeHdr10), QStringLiteral("原生 10-bit HDR10"));
  EXPECT_EQ(labelOf(ScreenOffOption::VirtualDisplay), QStringLiteral("虚拟超级屏（物理熄屏）"));
  EXPECT_EQ(textOf(VideoCodecOption::H264), QStringLiteral("VideoCodecOption.h264"));
  EXPECT_EQ(textOf(ControlMode::Gesture), QStringLiteral("ControlMode.gesture"));

  const std::pair<const char*, int> presets[] = {
      {"标清", 4000}, {"高清", 12000}, {"原画", 30000}, {"无上限", 100000}};
  ASSERT_EQ(std::size(kBitratePresets), std::size(presets));
  for (size_t i = 0; i < std::size(presets); ++i) {
    EXPECT_EQ(titleOf(kBitratePresets[i]), QString::fromUtf8(presets[i].first));
    EXPECT_EQ(kbpsOf(kBitratePresets[i]), presets[i].second);
  }
  EXPECT_EQ(captionOf(BitratePreset::Unlimited), QStringLiteral("不限码率"));
}

}  // namespace
}  // namespace quorvane::app
