#include <QtQml/qqmlextensionplugin.h>
#include <gmock/gmock.h>

#include <iostream>

#include "base/serial_queue.h"
#include "engine/video/watched_decoder.h"
#include "engine/video/window/texture_window.h"
#include "support/agent/running_agent.h"
#include "support/desktop/desktop.h"
#include "support/service/running_service.h"
#include "transport/p2p_stream_client.h"

Q_IMPORT_QML_PLUGIN(Quorvane_BridgePlugin)

namespace quorvane::engine {
namespace {

using namespace testing;

/// Plays nothing: these sessions are about the picture.
struct Silence final : transport::AudioPlayer {
  void start() override {}
  void stop() override {}
  void setMuted(bool) override {}
  void handleWillEnterForeground() override {}
  void enqueueAudioPacket(ByteView) override {}
};

struct NoClipboard final : platform::Clipboard {
  void setText(std::string) override {}
};

/// The real service and host agent on an X server, the viewer's transport, and its decoder feeding a
/// Qt Quick window.
class LiveSession : public Test {
 protected:
  LiveSession() {
    EXPECT_TRUE(test::eventually([&] { return service_.isOnline(account_, test::RunningAgent::kDeviceId); }));
    auto decoder = std::make_unique<VideoToolboxDecoder>();
    decoder_ = decoder.get();
    main_.run([&] {
      client_.emplace(
          transport::P2pStreamClient::Environment{
              .postToMain = [this](auto task) { main_.post(std::move(task)); },
              .decoder = std::move(decoder),
              .audioPlayer = std::make_unique<Silence>(),
              .clipboard = std::make_unique<NoClipboard>(),
              .watchForWake = [](auto) { return nullptr; },
              .publicStunHosts = {}},
          transport::P2pStreamClient::Callbacks{.onLog = [this](std::string_view, std::string_view line) {
            const std::lock_guard lock(mutex_);
            log_.emplace_back(line);
          }});
    });
    window_.emplace(*decoder_, QSize(640, 360));
    decoder_->onFrameAvailable = [this](int, int) {
      ++pictures_;
      window_->registry.markFrameAvailable(window_->id);
    };
  }

  ~LiveSession() override {
    main_.run([&] {
      client_->disconnect();
      client_.reset();
    });
  }

  void TearDown() override {
    if (!HasFailure()) return;
    const std::lock_guard lock(mutex_);
    std::cout << agent_.process().output() << PrintToString(log_) << '\n';
  }

  void configure(const wire::StreamConfigData& config, bool connecting = false) {
    main_.run([&] {
      if (connecting) {
        client_->connectP2p(
            {.signalingUrl = service_.signalingUrl(),
             .credentials = {test::RunningAgent::kDeviceId, test::RunningAgent::kPassword, guest_}},
            config);
      } else {
        client_->updateConfig(config);
      }
    });
  }

  /// Paints the remote screen and waits until the decoded picture shows it at that size, away from the
  /// pointer in the middle.
  AssertionResult viewerSees(uint32_t colour, QSize size) {
    desktop_.paint(colour);
    QImage last;
    const bool seen = test::eventually([&] {
      last = decoder_->copyLatestPicture();
      return last.size() == size && shows(last, size.width() / 4, size.height() / 4, colour);
    });
    if (seen) return AssertionSuccess();
    return AssertionFailure() << "last picture " << last.width() << "x" << last.height() << ", "
                              << shows(last, size.width() / 4, size.height() / 4, colour).message()
                              << " after " << pictures_ << " pictures";
  }

  [[nodiscard]] std::vector<std::string> log() {
    const std::lock_guard lock(mutex_);
    return log_;
  }

  test::Desktop desktop_;
  test::RunningService service_;
  const std::string account_ = service_.signUp();
  const std::string guest_ = service_.signUp("13900000000");
  test::RunningAgent agent_{{.signalingUrl = service_.signalingUrl(), .authToken = account_}};
  SerialQueue main_{"main"};
  VideoToolboxDecoder* decoder_ = nullptr;
  std::optional<transport::P2pStreamClient> client_;
  std::optional<TextureWindow> window_;
  std::atomic<int> pictures_ = 0;
  std::mutex mutex_;
  std::vector<std::string> log_;
};

TEST_F(LiveSession, ShowsTheHostsScreenInH264AndHevcAcrossSizeAndCodecChanges) {
  wire::StreamConfigData config{.width = 640, .height = 360, .fps = 30, .codec = wire::VideoCodec::H264};
  configure(config, /*connecting=*/true);
  // The host watches the screen for changes from its first picture on.
  ASSERT_TRUE(test::eventually([&] { return pictures_ > 0; }));
  ASSERT_TRUE(viewerSees(0xC03020, {640, 360}));
  const QImage shot = window_->grab();
  if (const QString folder = qEnvironmentVariable("QUORVANE_TEST_SCREENSHOTS"); !folder.isEmpty())
    shot.save(folder + "/live-h264.png");
  EXPECT_TRUE(shows(shot, 160, 90, 0xC03020));

  config.codec = wire::VideoCodec::Hevc;
  configure(config);
  EXPECT_TRUE(viewerSees(0x2060D0, {640, 360}));
  EXPECT_THAT(log(), Contains(HasSubstr("VideoToolbox H.265 ready (640x360")));

  config.width = 960;
  config.height = 540;
  configure(config);
  EXPECT_TRUE(viewerSees(0x20A040, {960, 540}));
  config.codec = wire::VideoCodec::H264;
  configure(config);
  EXPECT_TRUE(viewerSees(0xE0C040, {960, 540}));
  EXPECT_THAT(log(), Contains(HasSubstr("VideoToolbox H.264 ready (960x540")));
}

}  // namespace
}  // namespace quorvane::engine
