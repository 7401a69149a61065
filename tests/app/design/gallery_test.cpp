#include <gtest/gtest.h>

#include <QImage>
#include <QRect>
#include <QRegularExpression>
#include <QString>
#include <map>
#include <string>

#include "support/child_process.h"
#include "support/desktop/desktop.h"

namespace quorvane::app::design {
namespace {

/// How much neighbouring pixels of a row differ, on average: high over sharp stripes, low once blurred.
double stripeContrast(const QImage& image, const QRect& area) {
  double sum = 0;
  int count = 0;
  for (int y = area.top(); y <= area.bottom(); y += 3) {
    for (int x = area.left() + 1; x <= area.right(); ++x) {
      const QRgb a = image.pixel(x - 1, y), b = image.pixel(x, y);
      sum += std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b));
      ++count;
    }
  }
  return count > 0 ? sum / count : 0;
}

/// What one run of the gallery printed: the places of its named items and which wallpapers fell back.
struct GalleryRun {
  std::map<QString, QRect> rects;
  std::map<QString, bool> fallback;
};

/// Runs the gallery on its own X server, saving its pictures in `output`, with more environment.
GalleryRun runGallery(const std::string& output, const std::map<std::string, std::string>& extra) {
  const test::Desktop desktop(1280, 900);
  std::map<std::string, std::string> environment{
      {"DISPLAY", desktop.name()}, {"QT_QPA_PLATFORM", "xcb"}, {"LIBGL_ALWAYS_SOFTWARE", "1"}};
  environment.insert(extra.begin(), extra.end());
  test::ChildProcess gallery(
      {.arguments = {test::builtProgram("qv_design_gallery"), output}, .environment = environment});
  const auto status = gallery.wait();
  const QString printed = QString::fromStdString(gallery.output());
  EXPECT_EQ(status, 0) << printed.toStdString();
  EXPECT_FALSE(printed.contains(QStringLiteral("finding:"))) << printed.toStdString();

  GalleryRun run;
  static const QRegularExpression rectLine(QStringLiteral(R"(^rect (\w+) (-?\d+) (-?\d+) (\d+) (\d+)$)"),
                                           QRegularExpression::MultilineOption);
  for (auto match = rectLine.globalMatch(printed); match.hasNext();) {
    const auto m = match.next();
    run.rects[m.captured(1)] =
        QRect(m.captured(2).toInt(), m.captured(3).toInt(), m.captured(4).toInt(), m.captured(5).toInt());
  }
  static const QRegularExpression fallbackLine(QStringLiteral(R"(^fallback (\w+) ([01])$)"),
                                               QRegularExpression::MultilineOption);
  for (auto match = fallbackLine.globalMatch(printed); match.hasNext();) {
    const auto m = match.next();
    run.fallback[m.captured(1)] = m.captured(2) == QLatin1String("1");
  }
  return run;
}

bool isMagenta(QRgb pixel) {
  return qRed(pixel) > 200 && qGreen(pixel) < 60 && qBlue(pixel) > 200;
}

TEST(Gallery, ShowsEveryControlInBothThemesWithBlurredGlassAndWallpaperFallbacks) {
  const std::string output = QUORVANE_GALLERY_OUTPUT;
  const GalleryRun run = runGallery(output, {});
  if (::testing::Test::HasFailure()) return;
  const auto& rects = run.rects;
  const auto& fallback = run.fallback;
  EXPECT_FALSE(fallback.at(QStringLiteral("wallpaperValid")));
  EXPECT_TRUE(fallback.at(QStringLiteral("wallpaperBroken")));
  EXPECT_TRUE(fallback.at(QStringLiteral("wallpaperOffline")));

  for (const char* theme : {"light", "dark"}) {
    const QImage picture(QString::fromStdString(output) +
                         QStringLiteral("/gallery-%1.png").arg(QLatin1String(theme)));
    ASSERT_FALSE(picture.isNull()) << theme;
    const QRect glass = rects.at(QStringLiteral("floatingGlass")).adjusted(24, 40, -24, -8);
    const QRect stripes = rects.at(QStringLiteral("stripes"));
    const QRect bare(stripes.left() + 8, stripes.bottom() - 120, stripes.width() - 16, 100);
    // Through the glass the stripes keep a tenth of their contrast at most: its fill alone (70 %
    // opaque at the most) would leave 30 %, so the rest is the blur.
    EXPECT_LT(stripeContrast(picture, glass), 0.1 * stripeContrast(picture, bare)) << theme;

    // A card's content is clipped to its squircle: its very corner shows what lies under it.
    const QRect filled = rects.at(QStringLiteral("filledCard"));
    EXPECT_TRUE(isMagenta(picture.pixel(filled.center()))) << theme;
    EXPECT_FALSE(isMagenta(picture.pixel(filled.topLeft() + QPoint(1, 1)))) << theme;
    EXPECT_FALSE(isMagenta(picture.pixel(filled.bottomRight() - QPoint(1, 1)))) << theme;

    // The undecodable wallpaper shows the blue generated one, not the sample picture's pink.
    const QRect broken = rects.at(QStringLiteral("wallpaperBroken"));
    const QRgb centre = picture.pixel(broken.center());
    EXPECT_GT(qBlue(centre), qRed(centre) + 40) << theme;
  }
}

// Qt's software renderer draws no shader effects: what is cut by one there is drawn uncut, not lost.
TEST(Gallery, UnderTheSoftwareRendererDrawsWallpapersAndCardsUncut) {
  const std::string output = std::string(QUORVANE_GALLERY_OUTPUT) + "/software";
  const GalleryRun run = runGallery(output, {{"QT_QUICK_BACKEND", "software"}});
  if (::testing::Test::HasFailure()) return;
  for (const char* theme : {"light", "dark"}) {
    const QImage picture(QString::fromStdString(output) +
                         QStringLiteral("/gallery-%1.png").arg(QLatin1String(theme)));
    ASSERT_FALSE(picture.isNull()) << theme;
    const QRect filled = run.rects.at(QStringLiteral("filledCard"));
    EXPECT_TRUE(isMagenta(picture.pixel(filled.center()))) << theme;
    EXPECT_TRUE(isMagenta(picture.pixel(filled.topLeft() + QPoint(1, 1)))) << theme;
    // The generated wallpaper's blue, where a lost picture would leave the page's own colour.
    const QRgb broken = picture.pixel(run.rects.at(QStringLiteral("wallpaperBroken")).center());
    EXPECT_GT(qBlue(broken), qRed(broken) + 40) << theme;
    const QRgb valid = picture.pixel(run.rects.at(QStringLiteral("wallpaperValid")).center());
    // The sample picture's middle (about 136, 120, 146), neither the light page nor the dark one.
    EXPECT_LT(qRed(valid), 200) << theme;
    EXPECT_GT(qGreen(valid), 70) << theme;
  }
}

}  // namespace
}  // namespace quorvane::app::design
