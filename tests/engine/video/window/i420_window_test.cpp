#include <QtQml/qqmlextensionplugin.h>
#include <gmock/gmock.h>
#include <libyuv/convert_argb.h>

#include <QSGRendererInterface>
#include <QTest>

#include "app/bridge/i420_node.h"
#include "engine/video/window/texture_window.h"
#include "support/child_process.h"
#include "support/desktop/desktop.h"

Q_IMPORT_QML_PLUGIN(Quorvane_BridgePlugin)

namespace quorvane::engine {
namespace {

using namespace std::chrono_literals;

/// Set under the parent test, on an X server of its own where Mesa's GL draws the window.
constexpr const char* kOnScreenChild = "QUORVANE_I420_CHILD";

/// An I420 picture held in rows wider than the picture, as a decoder hands it out: colour bars over
/// the top half, ramps of luma and of both chroma planes under them, and a last chroma column and row
/// unlike their neighbours.
class I420Pattern final : public app::ExternalTexture {
 public:
  /// Becomes a picture of that size and range.
  void become(QSize size, bool fullRange) {
    width_ = size.width();
    height_ = size.height();
    picture_.layout = app::PicturePlanes::Layout::I420;
    picture_.size = size;
    picture_.fullRange = fullRange;
    const QSize chroma = app::PicturePlanes::chromaSize(picture_.size);
    bytes_ = std::make_shared<std::array<std::vector<uint8_t>, 3>>();
    for (int plane = 0; plane < 3; ++plane) {
      const QSize extent = plane == 0 ? size : chroma;
      strides_[plane] = (extent.width() + 63) / 64 * 64 + 64;
      (*bytes_)[plane].assign(static_cast<size_t>(strides_[plane]) * extent.height(), 0xA5);
      for (int y = 0; y < extent.height(); ++y)
        for (int x = 0; x < extent.width(); ++x)
          (*bytes_)[plane][static_cast<size_t>(y) * strides_[plane] + x] = sample(plane, x, y, chroma);
      picture_.planes[plane] = (*bytes_)[plane].data();
      picture_.strides[plane] = strides_[plane];
    }
    picture_.owner = bytes_;
  }

  app::PicturePlanes copyLatestPlanes() override { return picture_; }
  /// What the software renderer draws: the CPU's conversion, as the decoder makes it.
  QImage copyLatestPicture() override {
    QImage image(width_, height_, QImage::Format_RGB32);
    const libyuv::YuvConstants* matrix = matrixOf(picture_.fullRange);
    libyuv::I420ToARGBMatrix((*bytes_)[0].data(), strides_[0], (*bytes_)[1].data(), strides_[1],
                             (*bytes_)[2].data(), strides_[2], image.bits(),
                             static_cast<int>(image.bytesPerLine()), matrix, width_, height_);
    return image;
  }

  /// What a renderer that filters the chroma planes linearly should show: each chroma plane sampled
  /// at the centre of every luma pixel, chroma sites in the middle of each two by two block. With
  /// `cpu`, libyuv converts the samples; otherwise BT.709 itself does, in double precision.
  [[nodiscard]] QImage expected(bool cpu) const {
    const QSize chroma = app::PicturePlanes::chromaSize(picture_.size);
    QImage image(width_, height_, QImage::Format_RGB32);
    std::array<std::vector<uint8_t>, 2> upsampled;
    for (auto& plane : upsampled) plane.resize(static_cast<size_t>(width_) * height_);
    for (int y = 0; y < height_; ++y) {
      for (int x = 0; x < width_; ++x) {
        const double cb = filtered(1, x / 2.0 - 0.25, y / 2.0 - 0.25, chroma);
        const double cr = filtered(2, x / 2.0 - 0.25, y / 2.0 - 0.25, chroma);
        upsampled[0][static_cast<size_t>(y) * width_ + x] = static_cast<uint8_t>(std::lround(cb));
        upsampled[1][static_cast<size_t>(y) * width_ + x] = static_cast<uint8_t>(std::lround(cr));
        image.setPixel(x, y, bt709((*bytes_)[0][static_cast<size_t>(y) * strides_[0] + x], cb, cr));
      }
    }
    if (cpu) {
      libyuv::I444ToARGBMatrix((*bytes_)[0].data(), strides_[0], upsampled[0].data(), width_,
                               upsampled[1].data(), width_, image.bits(),
                               static_cast<int>(image.bytesPerLine()), matrixOf(picture_.fullRange), width_,
                               height_);
    }
    return image;
  }

 private:
  static const libyuv::YuvConstants* matrixOf(bool fullRange) {
    return fullRange ? &libyuv::kYuvF709Constants : &libyuv::kYuvH709Constants;
  }

  [[nodiscard]] uint8_t sample(int plane, int x, int y, QSize chroma) const {
    const int lumaX = plane == 0 ? x : 2 * x;
    const int lumaY = plane == 0 ? y : 2 * y;
    const bool full = picture_.fullRange;
    const auto scaled = [&](double share, bool isChroma) {
      if (full) return static_cast<int>(std::lround(255 * share));
      return static_cast<int>(std::lround(16 + (isChroma ? 224 : 219) * share));
    };
    if (plane > 0 && (x == chroma.width() - 1 || y == chroma.height() - 1))
      return static_cast<uint8_t>(plane == 1 ? scaled(0.95, true) : scaled(0.05, true));
    if (lumaY < height_ / 2) {
      static constexpr std::array<uint32_t, 8> kBars = {0xFFFFFF, 0xC0C000, 0x00C0C0, 0x00C000,
                                                        0xC000C0, 0xC00000, 0x0000C0, 0x000000};
      const uint32_t colour = kBars[static_cast<size_t>(lumaX * 8 / width_)];
      const double r = (colour >> 16 & 0xFF) / 255.0, g = (colour >> 8 & 0xFF) / 255.0,
                   b = (colour & 0xFF) / 255.0;
      const double luma = 0.2126 * r + 0.7152 * g + 0.0722 * b;
      if (plane == 0) return static_cast<uint8_t>(scaled(luma, false));
      const double difference = plane == 1 ? (b - luma) / 1.8556 : (r - luma) / 1.5748;
      return static_cast<uint8_t>(scaled(difference + 0.5, true));
    }
    if (plane == 0) return static_cast<uint8_t>(scaled(static_cast<double>(lumaX) / (width_ - 1), false));
    if (plane == 1)
      return static_cast<uint8_t>(scaled(static_cast<double>(lumaY - height_ / 2) / height_, true) + 40);
    return static_cast<uint8_t>(scaled(1 - static_cast<double>(lumaX) / width_, true));
  }

  /// Bilinear, with the edges clamped, at a place in samples of the chroma plane.
  [[nodiscard]] double filtered(int plane, double x, double y, QSize chroma) const {
    const auto at = [&](int column, int row) {
      column = std::clamp(column, 0, chroma.width() - 1);
      row = std::clamp(row, 0, chroma.height() - 1);
      return (*bytes_)[plane][static_cast<size_t>(row) * strides_[plane] + column];
    };
    const int left = static_cast<int>(std::floor(x)), top = static_cast<int>(std::floor(y));
    const double fx = x - left, fy = y - top;
    return (1 - fy) * ((1 - fx) * at(left, top) + fx * at(left + 1, top)) +
           fy * ((1 - fx) * at(left, top + 1) + fx * at(left + 1, top + 1));
  }

  /// ITU-R BT.709's matrix, in the picture's range.
  [[nodiscard]] QRgb bt709(double y, double cb, double cr) const {
    double luma = y / 255, blue = (cb - 128) / 255, red = (cr - 128) / 255;
    if (!picture_.fullRange) {
      luma = (y - 16) / 219;
      blue = (cb - 128) / 224;
      red = (cr - 128) / 224;
    }
    const auto byte = [](double value) {
      return static_cast<int>(std::lround(255 * std::clamp(value, 0.0, 1.0)));
    };
    return qRgb(byte(luma + 1.5748 * red), byte(luma - 0.187324 * blue - 0.468124 * red),
                byte(luma + 1.8556 * blue));
  }

  int width_ = 0;
  int height_ = 0;
  app::PicturePlanes picture_;
  /// The picture's owner: a picture given out keeps its planes when the pattern becomes another.
  std::shared_ptr<std::array<std::vector<uint8_t>, 3>> bytes_;
  std::array<int, 3> strides_{};
};

std::string hex(QRgb colour) {
  return QString::number(colour & 0xFFFFFF, 16).rightJustified(6, '0').toStdString();
}

/// The largest difference of any channel of any pixel.
int largestDifference(const QImage& shown, const QImage& expected, QPoint& where) {
  int largest = 0;
  for (int y = 0; y < expected.height(); ++y) {
    for (int x = 0; x < expected.width(); ++x) {
      const QRgb a = shown.pixel(x, y), b = expected.pixel(x, y);
      const int difference = std::max(
          {std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
      if (difference > largest) {
        largest = difference;
        where = {x, y};
      }
    }
  }
  return largest;
}

// Each renderer runs in a child of its own, on an X server of its own where Mesa draws GL; the
// decoder's pictures are shown there too.
TEST(I420Window, ShowsI420AsTheCpuConvertsItWithGlAndWithTheSoftwareRenderer) {
  for (const char* backend : {"", "software"}) {
    std::map<std::string, std::string> environment{{kOnScreenChild, *backend ? backend : "opengl"}};
    if (*backend) environment["QT_QUICK_BACKEND"] = backend;
    const test::ChildRun child =
        test::rerunOnGlDesktop("I420OnScreen.*:DecodedWindow.*", std::move(environment), 640, 480);
    EXPECT_EQ(child.status, 0) << backend << "\n" << child.output;
    EXPECT_NE(child.output.find("[  PASSED  ] 2 tests"), std::string::npos) << child.output;
  }
}

TEST(I420OnScreen, MatchesTheCpuConversionInBothRangesAndAfterASizeChange) {
  const QString renderer = qEnvironmentVariable(kOnScreenChild);
  if (renderer.isEmpty()) GTEST_SKIP() << "runs under I420Window's own X server";
  const bool software = renderer == QLatin1String("software");
  // The machines that run the tests have no graphics processor.
  app::I420Node::drawOnProcessorRasterisers();
  struct Case {
    QSize size;
    bool fullRange;
  };
  // Odd sizes, whose chroma planes reach half a sample beyond the luma plane, and an even one.
  const std::array<Case, 3> cases = {{{{321, 181}, false}, {{321, 181}, true}, {{200, 117}, false}}};
  I420Pattern pattern;
  pattern.become(cases[0].size, cases[0].fullRange);
  TextureWindow shown(pattern, cases[0].size);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&shown.window));
  int shownBefore = 0;
  for (const Case& next : cases) {
    // The same window and item, and so the same textures, for each picture: the item is sized to it,
    // in the window's top left corner.
    pattern.become(next.size, next.fullRange);
    shown.root->setSize(next.size);
    shown.registry.markFrameAvailable(shown.id);
    const QImage shot = shown.grab().copy(QRect({0, 0}, next.size)).convertToFormat(QImage::Format_RGB32);
    const std::string name = QStringLiteral("%1x%2 %3 range")
                                 .arg(next.size.width())
                                 .arg(next.size.height())
                                 .arg(next.fullRange ? "full" : "limited")
                                 .toStdString();
    ASSERT_EQ(shot.size(), next.size) << name;
    EXPECT_EQ(shown.window.rendererInterface()->graphicsApi(),
              software ? QSGRendererInterface::Software : QSGRendererInterface::OpenGL);
    EXPECT_GT(shown.item->picturesShown(), shownBefore) << name;
    shownBefore = shown.item->picturesShown();
    const QString folder = qEnvironmentVariable("QUORVANE_TEST_SCREENSHOTS");
    if (!folder.isEmpty())
      shot.save(folder + QStringLiteral("/i420-%1-%2.png").arg(renderer, QString::fromStdString(name)));

    const auto near = [&](const QImage& expected, int tolerance) {
      QPoint where;
      const int largest = largestDifference(shot, expected, where);
      if (largest <= tolerance) return testing::AssertionSuccess();
      return testing::AssertionFailure()
             << name << ", off by " << largest << " at " << where.x() << "," << where.y() << ": shows "
             << hex(shot.pixel(where)) << " for " << hex(expected.pixel(where));
    };
    if (software) {
      // The software renderer draws what the CPU converted.
      EXPECT_TRUE(near(pattern.copyLatestPicture(), 0));
    } else {
      EXPECT_TRUE(near(pattern.expected(false), 2));
      // libyuv's fixed point is off by up to a few per cent in saturated colours of limited range.
      EXPECT_TRUE(near(pattern.expected(true), 12));
    }
  }
}

}  // namespace
}  // namespace quorvane::engine
