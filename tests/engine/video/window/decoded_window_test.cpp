#include <QtQml/qqmlextensionplugin.h>
#include <gmock/gmock.h>

#include "engine/video/encoded_stream.h"
#include "engine/video/watched_decoder.h"
#include "engine/video/window/texture_window.h"

Q_IMPORT_QML_PLUGIN(Quorvane_BridgePlugin)

namespace quorvane::engine {
namespace {

using platform::VideoFormat;

/// Keeps a look at what the window showed, in the folder that QUORVANE_TEST_SCREENSHOTS names.
void keepScreenshot(const QImage& shot, const char* name) {
  const QString folder = qEnvironmentVariable("QUORVANE_TEST_SCREENSHOTS");
  if (!folder.isEmpty()) shot.save(folder + "/" + name + ".png");
}

TEST(DecodedWindow, ShowsEachNewPictureAndRepaintsNothingAtRest) {
  WatchedDecoder watched;
  TextureWindow shown(watched.decoder, {640, 360});
  watched.decoder.onFrameAvailable = [&](int, int) { shown.registry.markFrameAvailable(shown.id); };

  EncodedStream stream(VideoFormat::H264, {640, 360});
  platform::Picture halves = stream.picture();
  const Ycc left = toBt709(0xC03020), right = toBt709(0x2060D0);
  fillPicture(halves, [&](int plane, int x, int) {
    const Ycc& side = (plane == 0 ? x : 2 * x) < 320 ? left : right;
    return plane == 0 ? side.y : plane == 1 ? side.cb : side.cr;
  });
  EXPECT_TRUE(watched.decode(1, stream.encode(halves)));
  ASSERT_TRUE(watched.settled());
  QImage shot = shown.grab();
  keepScreenshot(shot, "decoded-h264");
  EXPECT_TRUE(shows(shot, 100, 180, 0xC03020));
  EXPECT_TRUE(shows(shot, 540, 180, 0x2060D0));
  EXPECT_EQ(shown.item->picturesShown(), 1);

  // Another render of the window with no new picture hands the scene graph nothing.
  shot = shown.grab();
  EXPECT_EQ(shown.item->picturesShown(), 1);

  EncodedStream hdr(VideoFormat::HevcHdr10, {320, 180});
  platform::Picture ramp = hdr.picture();
  fillPicture(ramp, [](int plane, int x, int y) {
    if (plane == 0) return 64 + x * 876 / 319;
    return std::clamp(512 + ((plane == 1 ? y : x) / 10 % 9 - 4) * 100, 64, 960);
  });
  EXPECT_TRUE(watched.decode(2, hdr.encode(ramp), /*hdr10=*/true));
  ASSERT_TRUE(watched.settled());
  shot = shown.grab();
  keepScreenshot(shot, "decoded-main10");
  EXPECT_EQ(shown.item->picturesShown(), 2);
  // Letterboxed at the same aspect: dark on the left, bright on the right.
  EXPECT_LT(qGray(shot.pixel(4, 180)), 40);
  EXPECT_GT(qGray(shot.pixel(634, 180)), 200);
}

}  // namespace
}  // namespace quorvane::engine
