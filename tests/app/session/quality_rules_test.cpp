/*
 * Checks the rules behind the quality controls as plain functions, with no window or engine. Most
 * tests run a table of inputs through one or two rules and name the failing row in the message. A
 * StreamConfig holds what the user asked for and a StreamStats what the connection reports; the
 * rules derive from them a new configuration, a selection or a text to show. Configurations are
 * built with copyWith, which applies the size limits itself, so some expected values combine a
 * rule's result with those limits.
 */
#include "app/session/quality_rules.h"

#include <gtest/gtest.h>

#include "engine_calls.h"

namespace quorvane::test {
namespace {

using app::BitratePreset;
using app::HdrModeOption;
using app::ScreenOffOption;
using app::StreamConfig;
using app::VideoCodecOption;
namespace rules = app::quality_rules;

// Each upper bound belongs to the lower step: 6000 is still Standard and 6001 is High, and
// likewise at 18000 and 50000.
TEST(QualityRules, BitrateStepsChangeJustAboveTheirBounds) {
  const std::pair<int, BitratePreset> cases[] = {
      {4000, BitratePreset::Standard},   {6000, BitratePreset::Standard},    {6001, BitratePreset::High},
      {18000, BitratePreset::High},      {18001, BitratePreset::Original},   {50000, BitratePreset::Original},
      {50001, BitratePreset::Unlimited}, {100000, BitratePreset::Unlimited},
  };
  for (const auto& [kbps, step] : cases) EXPECT_EQ(rules::stepOf(kbps), step) << kbps;
}

// Selection compares the bitrate's step, not its exact value: 60 fps at 8000 kbps selects preset 0
// just as 12000 does, since both are in the High step. The frame rate must match as well, so 90
// fps at 12000 selects nothing.
TEST(QualityRules, PresetsAreSelectedByFrameRateAndStepAndSetThreeValuesAtOnce) {
  struct Case {
    int fps;
    int kbps;
    int selected;  // -1 for none
  };
  const Case cases[] = {{60, 12000, 0},   {60, 8000, 0},   {120, 30000, 1}, {120, 20000, 1},
                        {120, 100000, 2}, {90, 12000, -1}, {60, 30000, -1}, {120, 12000, -1}};
  for (const Case& c : cases) {
    const StreamConfig config = StreamConfig{}.copyWith({.fps = c.fps, .bitrateKbps = c.kbps});
    // Asks about all three presets for each row, so a row also fails when a second preset counts
    // as selected; with -1 none of them may be.
    for (int preset = 0; preset < 3; ++preset) {
      EXPECT_EQ(rules::presetSelected(config, preset), preset == c.selected) << c.fps << " " << c.kbps;
    }
  }
  // Differs from each preset in frame rate, bitrate and codec, so a value that withPreset left
  // alone would show.
  const StreamConfig h264 =
      StreamConfig{}.copyWith({.fps = 30, .bitrateKbps = 4000, .codec = VideoCodecOption::H264});
  const std::tuple<int, int, int, VideoCodecOption> taps[] = {{0, 60, 12000, VideoCodecOption::Auto},
                                                              {1, 120, 30000, VideoCodecOption::H265},
                                                              {2, 120, 100000, VideoCodecOption::H265}};
  for (const auto& [preset, fps, kbps, codec] : taps) {
    const StreamConfig next = rules::withPreset(h264, preset);
    EXPECT_EQ(std::tuple(next.fps, next.bitrateKbps, next.codec), std::tuple(fps, kbps, codec)) << preset;
    // Ties the two rules together: what a preset writes must be recognised as that same preset.
    EXPECT_TRUE(rules::presetSelected(next, preset));
  }
}

TEST(QualityRules, NativeHdr10TakesH265AndExcludes444) {
  // Codec before and after the switch to native HDR10. H.264 is the one that gets replaced; Auto,
  // AV1 and H.265 stay as they were.
  const std::tuple<VideoCodecOption, VideoCodecOption> codecs[] = {
      {VideoCodecOption::H264, VideoCodecOption::H265},
      {VideoCodecOption::Auto, VideoCodecOption::Auto},
      {VideoCodecOption::Av1, VideoCodecOption::Av1},
      {VideoCodecOption::H265, VideoCodecOption::H265},
  };
  for (const auto& [before, after] : codecs) {
    // Starts with 4:4:4 on, so the checks below show that choosing HDR10 clears it in the
    // configuration, and that the switch shows off even where 4:4:4 is supported.
    const StreamConfig with444 = StreamConfig{}.copyWith({.codec = before, .chroma444 = true});
    const StreamConfig hdr = rules::withHdrMode(with444, HdrModeOption::NativeHdr10);
    EXPECT_EQ(hdr.codec, after);
    EXPECT_FALSE(hdr.chroma444);
    EXPECT_FALSE(rules::chroma444Shown(hdr, true));
  }
  // Tone mapping with H.264 keeps the codec.
  const StreamConfig h264 = StreamConfig{}.copyWith({.codec = VideoCodecOption::H264});
  EXPECT_EQ(rules::withHdrMode(h264, HdrModeOption::AutoToneMapSdr).codec, VideoCodecOption::H264);

  // The other direction: whichever of the two is asked for last wins. Asking for 4:4:4 moves
  // native HDR10 to tone mapping and reports it through hdrSwitched; from the default
  // configuration the HDR mode is untouched and the flag stays false.
  const StreamConfig hdr = StreamConfig{}.copyWith({.hdrMode = HdrModeOption::NativeHdr10});
  const auto on = rules::withChroma444(hdr, true);
  EXPECT_TRUE(on.hdrSwitched);
  EXPECT_EQ(on.config.hdrMode, HdrModeOption::AutoToneMapSdr);
  EXPECT_TRUE(on.config.chroma444);
  const auto plain = rules::withChroma444(StreamConfig{}, true);
  EXPECT_FALSE(plain.hdrSwitched);
  EXPECT_EQ(plain.config.hdrMode, StreamConfig{}.hdrMode);
  EXPECT_FALSE(rules::chroma444Shown(plain.config, false)) << "off while unsupported, whatever is asked";
  EXPECT_TRUE(rules::chroma444Shown(plain.config, true));
}

// The order is missing device support, then native HDR10, then what was asked for and what the
// connection reports. The first two rows use statistics with 4:4:4 active to prove that the
// earlier rules win over them.
TEST(QualityRules, NotesUnderThe444SwitchTakeTheFirstRuleThatHolds) {
  app::StreamStats connected;
  connected.connected = true;
  app::StreamStats active = connected;
  active.chroma444Active = true;
  const StreamConfig plain;
  const StreamConfig asked = plain.copyWith({.chroma444 = true});
  const StreamConfig hdr = plain.copyWith({.hdrMode = HdrModeOption::NativeHdr10});
  struct Case {
    StreamConfig config;
    bool supported;
    app::StreamStats stats;
    QString drawer;
    QString sheet;
  };
  // The sheet's text is computed without statistics, so the three rows with 4:4:4 asked for and
  // supported share one subtitle while their drawer notes differ. In the last row 4:4:4 is active
  // but not asked for, and the drawer still gives the general advice.
  const Case cases[] = {
      {asked, false, active, "当前设备硬解不支持 4:4:4", "当前设备硬解不支持 4:4:4"},
      {hdr, true, active, "与原生 10-bit HDR10 互斥",
       "与原生 10-bit HDR10 互斥，开启将自动切回 SDR 智能映射"},
      {asked, true, active, "当前已启用端到端 YUV 4:4:4 色彩无损串流",
       "文字/代码/纯色 UI 零色度半采样发虚（不支持时自动安全回落 4:2:0）"},
      {asked, true, connected, "当前主机/设备不支持 4:4:4 硬编解，已自动安全回落 4:2:0",
       "文字/代码/纯色 UI 零色度半采样发虚（不支持时自动安全回落 4:2:0）"},
      {asked,
       true,
       {},
       "局域网/高带宽下推荐开启，显著提升代码与表格锐度",
       "文字/代码/纯色 UI 零色度半采样发虚（不支持时自动安全回落 4:2:0）"},
      {plain, true, active, "局域网/高带宽下推荐开启，显著提升代码与表格锐度",
       "默认 YUV 4:2:0，局域网/高带宽开启可显著提升红绿小字锐度"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(rules::chroma444DrawerNote(c.config, c.supported, c.stats), c.drawer);
    EXPECT_EQ(rules::chroma444SheetSubtitle(c.config, c.supported), c.sheet);
  }
}

// The logical size times the pixel ratio, made even: 683.5 x 384.5 at ratio 2 is 1367 x 769, which
// becomes 1366 x 768. A portrait window of 768 x 1366 has its sides swapped.
TEST(QualityRules, LocalSizeIsThePhysicalWindowLongestSideFirstAndEven) {
  struct Case {
    double width;
    double height;
    double ratio;
    QSize local;
    QSize clamped;
  };
  const Case cases[] = {
      {2560, 1440, 2, {5120, 2880}, {3840, 2160}}, {1366, 768, 1, {1366, 768}, {1366, 768}},
      {768, 1366, 1, {1366, 768}, {1366, 768}},    {1180.4, 760.6, 1, {1180, 760}, {1180, 760}},
      {683.5, 384.5, 2, {1366, 768}, {1366, 768}}, {1441, 901, 1, {1440, 900}, {1440, 900}},
      {500, 300, 1, {500, 300}, {640, 360}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(rules::localSize(c.width, c.height, c.ratio), c.local) << c.width << "x" << c.height;
    // Each side is clamped separately, so the proportions may change: 500 x 300 becomes 640 x 360,
    // although scaling the width up to 640 would have given a height of 384.
    EXPECT_EQ(rules::clampedLocalSize(c.local), c.clamped) << c.width << "x" << c.height;
  }
  // The sheet takes the window's size as it is: only the configuration's limits apply.
  const StreamConfig sheet = StreamConfig{}.copyWith({.width = 5120, .height = 2880});
  EXPECT_EQ(QSize(sheet.width, sheet.height), QSize(4096, 2160));
}

TEST(QualityRules, TypedSizesKeepWhatDoesNotParseAndKeepTheLimits) {
  const StreamConfig config = StreamConfig{}.copyWith({.width = 1920, .height = 1080});
  struct Case {
    QString width;
    QString height;
    // Empty when the text leads to no change, either because nothing usable was typed or because
    // the result equals the current size.
    std::optional<QSize> committed;  // after the configuration's limits
  };
  // A field that does not parse keeps its current value while the other still counts: "1367" with
  // an empty height gives 1366 x 1080. Spaces around a number are accepted, and odd numbers go
  // down to even, so "1921" ends at the current 1920 and commits nothing.
  const Case cases[] = {
      {"", "1080", std::nullopt},          {"1920", "1080", std::nullopt},
      {" 1280 ", "720", QSize(1280, 720)}, {"5000", "3000", QSize(4096, 2160)},
      {"1367", "", QSize(1366, 1080)},     {"800", "300", QSize(800, 360)},
      {"4097", "1080", QSize(4096, 1080)}, {"1921", "1080", std::nullopt},
      {"-100", "1080", QSize(640, 1080)},  {"12a", "1080", std::nullopt},
  };
  for (const Case& c : cases) {
    std::optional<QSize> committed;
    if (const auto typed = rules::typedSize(config, c.width, c.height)) {
      const StreamConfig next = config.copyWith({.width = typed->width(), .height = typed->height()});
      // Compared after copyWith has applied the limits, so a typed size that they bring back to
      // the current one is not a commit.
      if (next != config) committed = QSize(next.width, next.height);
    }
    EXPECT_EQ(committed, c.committed) << c.width.toStdString() << " x " << c.height.toStdString();
  }
  EXPECT_EQ(rules::typedSizeOrCurrent(config, "", "x"), QSize(1920, 1080)) << "apply sends the size as it is";
}

// Height matters as well as width: 700 x 800 gives 360 but the taller 700 x 1000 gives 340. On a
// narrow portrait window the drawer takes a share of the width, 390 x 0.84 = 327.6.
TEST(QualityRules, DrawerWidthFollowsTheWindowShape) {
  const std::tuple<double, double, double> cases[] = {
      {1280, 800, 360}, {900, 620, 360},   {700, 800, 360},  {560, 400, 300},
      {599, 300, 300},  {390, 844, 327.6}, {700, 1000, 340}, {1000, 560, 360},
  };
  for (const auto& [width, height, drawer] : cases) {
    // Compared with a tolerance because 327.6 has no exact binary representation.
    EXPECT_NEAR(rules::drawerWidth(width, height), drawer, 1e-9) << width << "x" << height;
  }
}

TEST(QualityRules, LabelsAndCaptions) {
  EXPECT_EQ(rules::shortLabelOf(VideoCodecOption::Auto), "自动");
  EXPECT_EQ(rules::shortLabelOf(VideoCodecOption::H265), "H.265");
  EXPECT_EQ(rules::shortLabelOf(VideoCodecOption::Av1), "AV1");
  // A scale of 0 stands for the default and is shown as a word instead of a percentage.
  EXPECT_EQ(rules::displayScaleLabel(0), "默认");
  EXPECT_EQ(rules::displayScaleLabel(125), "125%");
  EXPECT_EQ(rules::displayScaleLabel(175), "175% · 推荐");
  EXPECT_EQ(rules::displayScaleCaption(0), "默认（断开还原）");
  EXPECT_EQ(rules::displayScaleCaption(150), "150%（断开还原）");
  app::StreamStats stats;
  // Without a connection there are no figures to show, so the panel's title takes their place.
  // Once connected, the bitrate is cut to one decimal: 11.84 becomes 11.8M.
  EXPECT_EQ(rules::drawerFigures(stats), "实时控制面板");
  stats = {.connected = true, .fps = 60, .rttMs = 12, .bitrateMbps = 11.84};
  EXPECT_EQ(rules::drawerFigures(stats), "60fps · 12ms · 11.8M");
}

// Before a connection the configured choice decides. Once connected, only the statistics count, in
// both directions: a chosen virtual display that the host does not report is inactive, and a
// reported one is active without having been chosen.
TEST(QualityRules, VirtualDisplayCountsAsActiveByChoiceUntilTheHostSays) {
  const StreamConfig virtualDisplay = StreamConfig{}.copyWith({.screenOff = ScreenOffOption::VirtualDisplay});
  app::StreamStats stats;
  EXPECT_TRUE(rules::virtualDisplayActive(virtualDisplay, stats));
  EXPECT_FALSE(rules::virtualDisplayActive(StreamConfig{}, stats));
  stats.connected = true;
  EXPECT_FALSE(rules::virtualDisplayActive(virtualDisplay, stats));
  stats.virtualDisplayActive = true;
  EXPECT_TRUE(rules::virtualDisplayActive(StreamConfig{}, stats));
}

TEST(QualityRules, ConfigurationMapsRoundTripAndKeepTheLimits) {
  const StreamConfig config = StreamConfig{}.copyWith({.width = 2560,
                                                       .height = 1440,
                                                       .fps = 90,
                                                       .bitrateKbps = 30000,
                                                       .codec = VideoCodecOption::Av1,
                                                       .hdrMode = HdrModeOption::SdrPassthrough,
                                                       .screenOff = ScreenOffOption::DimBrightness,
                                                       .chroma444 = true});
  // Equality covers the whole configuration, so a field lost or altered on its way through the map
  // fails here.
  EXPECT_EQ(StreamConfig::fromMap(config.toMap(), {}), config);
  // Each entry is judged by itself: the width of 9999 is brought down to 4096, while the height
  // that is no number and the codec value 9 fall back to the defaults without spoiling the rest.
  const StreamConfig odd = StreamConfig::fromMap({{"width", 9999}, {"height", "x"}, {"codec", 9}}, {});
  EXPECT_EQ(odd.width, 4096);
  EXPECT_EQ(odd.height, StreamConfig{}.height);
  EXPECT_EQ(odd.codec, StreamConfig{}.codec);
}

}  // namespace
}  // namespace quorvane::test
