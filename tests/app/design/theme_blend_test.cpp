#include <gtest/gtest.h>

#include <QAnimationDriver>
#include <QCoreApplication>

#include "app/design/app_theme.h"

namespace quorvane::app::design {
namespace {

/// Animation time that moves only when the test says so.
class ManualClock : public QAnimationDriver {
 public:
  ManualClock() { install(); }
  ~ManualClock() override { uninstall(); }

  void advanceBy(qint64 ms) {
    now_ += ms;
    advance();
  }
  /// Time since the driver started, as the timer that uses it expects.
  [[nodiscard]] qint64 elapsed() const override { return now_; }
  void start() override {
    now_ = 0;
    QAnimationDriver::start();
  }

 private:
  qint64 now_ = 0;
};

TEST(Theme, HalfwayThroughTheBlendTheColoursAreTheEasedMix) {
  AppTheme& theme = AppTheme::instance();
  theme.setReducedMotion(false);
  theme.setThemeMode(AppTheme::Light);
  ManualClock clock;
  clock.advanceBy(1000);  // any blend still running ends
  ASSERT_FALSE(theme.blending());
  ASSERT_TRUE(theme.colors() == QuorvaneColors::light());

  theme.setThemeMode(AppTheme::Dark);
  // The animation starts on a later turn of the event loop.
  for (int turn = 0; turn < 3; ++turn) QCoreApplication::processEvents();
  ASSERT_TRUE(clock.isRunning());
  clock.advanceBy(0);
  clock.advanceBy(AppTheme::kBlendMs / 2);
  ASSERT_TRUE(theme.blending());
  // Halfway in time the ease-out cubic has gone 1 - 0.5^3 = 0.875 of the way from light to dark:
  // each channel is light + (dark - light) * 0.875, rounded.
  const std::pair<QRgb, const char*> expected[] = {
      // background F7F7F7 to 000000: 247 * 0.125 = 30.875.
      {0xFF1F1F1Fu, "background"},
      // surface FFFFFF to 141416: 255 - 235 * 0.875 = 49.375 and 255 - 233 * 0.875 = 51.125.
      {0xFF313133u, "surface"},
      // primary 111113 to F4F4F6: 17 + 227 * 0.875 = 215.625 and 19 + 227 * 0.875 = 217.625.
      {0xFFD8D8DAu, "primary"},
      // hairline 14000000 to 1FFFFFFF: alpha 20 + 11 * 0.875 = 29.625, grey 255 * 0.875 = 223.125.
      {0x1EDFDFDFu, "hairline"},
      // success 16A34A to 34D399: 22 + 30 * 0.875, 163 + 48 * 0.875, 74 + 79 * 0.875.
      {0xFF30CD8Fu, "success"},
  };
  const QuorvaneColors& now = theme.colors();
  const QRgb shown[] = {now.background.rgba(), now.surface.rgba(), now.primary.rgba(), now.hairline.rgba(),
                        now.success.rgba()};
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    EXPECT_EQ(shown[i], expected[i].first) << expected[i].second << " " << std::hex << shown[i];
  }

  clock.advanceBy(AppTheme::kBlendMs);
  EXPECT_FALSE(theme.blending());
  EXPECT_TRUE(theme.colors() == QuorvaneColors::dark());
  theme.setThemeMode(AppTheme::System);
  clock.advanceBy(1000);
}

}  // namespace
}  // namespace quorvane::app::design
