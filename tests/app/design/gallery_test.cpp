#include <gtest/gtest.h>

#include <QImage>
#include <QRect>
#include <QRegularExpression>
#include <QString>
#include <map>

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

TEST(Gallery, ShowsEveryControlInBothThemesWithBlurredGlassAndWallpaperFallbacks) {
  const test::Desktop desktop(1280, 900);
  const std::string output = QUORVANE_GALLERY_OUTPUT;
  test::ChildProcess gallery(
      {.arguments = {test::builtProgram("qv_design_gallery"), output},
       .environment = {
           {"DISPLAY", desktop.name()}, {"QT_QPA_PLATFORM", "xcb"}, {"LIBGL_ALWAYS_SOFTWARE", "1"}}});
  const auto status = gallery.wait();
  const QString printed = QString::fromStdString(gallery.output());
  ASSERT_EQ(status, 0) << printed.toStdString();
  EXPECT_FALSE(printed.contains(QStringLiteral("finding:"))) << printed.toStdString();

  std::map<QString, QRect> rects;
  std::map<QString, bool> fallback;
  static const QRegularExpression rectLine(QStringLiteral(R"(^rect (\w+) (-?\d+) (-?\d+) (\d+) (\d+)$)"),
                                           QRegularExpression::MultilineOption);
  for (auto match = rectLine.globalMatch(printed); match.hasNext();) {
    const auto m = match.next();
    rects[m.captured(1)] =
        QRect(m.captured(2).toInt(), m.captured(3).toInt(), m.captured(4).toInt(), m.captured(5).toInt());
  }
  static const QRegularExpression fallbackLine(QStringLiteral(R"(^fallback (\w+) ([01])$)"),
                                               QRegularExpression::MultilineOption);
  for (auto match = fallbackLine.globalMatch(printed); match.hasNext();) {
    const auto m = match.next();
    fallback[m.captured(1)] = m.captured(2) == QLatin1String("1");
  }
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

    // The undecodable wallpaper shows the blue generated one, not the sample picture's pink.
    const QRect broken = rects.at(QStringLiteral("wallpaperBroken"));
    const QRgb centre = picture.pixel(broken.center());
    EXPECT_GT(qBlue(centre), qRed(centre) + 40) << theme;
  }
}

}  // namespace
}  // namespace quorvane::app::design
