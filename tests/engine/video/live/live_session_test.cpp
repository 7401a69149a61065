#include <QtQml/qqmlextensionplugin.h>
#include <gmock/gmock.h>

#include <algorithm>
#include <iostream>

#include "engine/video/live/live_viewer.h"
#include "engine/video/watched_decoder.h"
#include "engine/video/window/texture_window.h"
#include "support/desktop/desktop.h"
#include "support/service/running_service.h"

Q_IMPORT_QML_PLUGIN(Quorvane_BridgePlugin)

namespace quorvane::engine {
namespace {

using namespace testing;

/// The real service and host agent on an X server, the viewer's transport, and its decoder feeding a
/// Qt Quick window.
class LiveSession : public Test {
 protected:
  LiveSession() {
    EXPECT_TRUE(test::eventually([&] { return service_.isOnline(account_, test::RunningAgent::kDeviceId); }));
    viewer_.decoder().onFrameAvailable = [this](int, int) {
      ++pictures_;
      window_.registry.markFrameAvailable(window_.id);
    };
  }

  ~LiveSession() override { viewer_.disconnect(); }

  void TearDown() override {
    if (HasFailure()) std::cout << agent_.process().output() << PrintToString(viewer_.log()) << '\n';
  }

  /// Paints the remote screen and waits until the decoded picture shows it at that size, away from the
  /// pointer in the middle.
  AssertionResult viewerSees(uint32_t colour, QSize size) {
    desktop_.paint(colour);
    QImage last;
    const bool seen = test::eventually([&] {
      last = viewer_.decoder().copyLatestPicture();
      return last.size() == size && shows(last, size.width() / 4, size.height() / 4, colour);
    });
    if (seen) return AssertionSuccess();
    return AssertionFailure() << "last picture " << last.width() << "x" << last.height() << ", "
                              << shows(last, size.width() / 4, size.height() / 4, colour).message()
                              << " after " << pictures_ << " pictures";
  }

  /// Waits until the viewer's log holds the line.
  bool logSays(const std::string& line) {
    return test::eventually([&] {
      const auto lines = viewer_.log();
      return std::any_of(lines.begin(), lines.end(),
                         [&](const auto& l) { return l.find(line) != std::string::npos; });
    });
  }

  test::Desktop desktop_;
  test::RunningService service_;
  const std::string account_ = service_.signUp();
  const std::string guest_ = service_.signUp("13900000000");
  test::RunningAgent agent_{{.signalingUrl = service_.signalingUrl(), .authToken = account_}};
  LiveViewer viewer_;
  TextureWindow window_{viewer_.decoder(), QSize(640, 360)};
  std::atomic<int> pictures_ = 0;
};

TEST_F(LiveSession, ShowsTheHostsScreenInH264AndHevcAcrossSizeAndCodecChanges) {
  wire::StreamConfigData config{.width = 640, .height = 360, .fps = 30, .codec = wire::VideoCodec::H264};
  viewer_.connect(service_.signalingUrl(), guest_, config);
  // The host watches the screen for changes from its first picture on.
  ASSERT_TRUE(test::eventually([&] { return pictures_ > 0; }));
  ASSERT_TRUE(viewerSees(0xC03020, {640, 360}));
  const QImage shot = window_.grab();
  if (const QString folder = qEnvironmentVariable("QUORVANE_TEST_SCREENSHOTS"); !folder.isEmpty())
    shot.save(folder + "/live-h264.png");
  EXPECT_TRUE(shows(shot, 160, 90, 0xC03020));

  config.codec = wire::VideoCodec::Hevc;
  viewer_.configure(config);
  EXPECT_TRUE(viewerSees(0x2060D0, {640, 360}));
  EXPECT_TRUE(logSays("libavcodec H.265 ready (640x360"));

  config.width = 960;
  config.height = 540;
  viewer_.configure(config);
  EXPECT_TRUE(viewerSees(0x20A040, {960, 540}));
  config.codec = wire::VideoCodec::H264;
  viewer_.configure(config);
  // The old decoder may still show the new colour before the new codec's first picture.
  EXPECT_TRUE(logSays("libavcodec H.264 ready (960x540"));
  EXPECT_TRUE(viewerSees(0xE0C040, {960, 540}));
}

}  // namespace
}  // namespace quorvane::engine
