#include <gmock/gmock.h>

#include <numbers>

#include "engine/audio/apple_audio_player.h"
#include "engine/audio/tone_probe.h"
#include "support/agent/running_agent.h"
#include "support/desktop/desktop.h"
#include "support/desktop/sound_server.h"
#include "support/service/running_service.h"
#include "transport/p2p_stream_client.h"

namespace quorvane::engine {
namespace {

/// Pictures are not looked at here.
struct IgnoredPictures final : transport::VideoDecoder {
  bool decode(uint8_t, ByteView, uint64_t, bool, const transport::DecodeFrameContext& context,
              Completion completion) override {
    completion({.succeeded = true, .context = context});
    return true;
  }
  void reset() override {}
  void invalidateSessionForLifecycle(const std::string&) override {}
};

struct NoClipboard final : platform::Clipboard {
  void setText(std::string) override {}
};

/// The real host agent captures a tone on a sound server of its own; the viewer's player plays what
/// it sends on another, whose output the test records.
class HostSound : public testing::Test {
 protected:
  HostSound() {
    EXPECT_TRUE(test::eventually([&] { return service_.isOnline(account_, test::RunningAgent::kDeviceId); }));
    main_.run([&] {
      auto player = std::make_unique<AppleAudioPlayer>();
      player_ = player.get();
      client_.emplace(transport::P2pStreamClient::Environment{
                          .postToMain = [this](auto task) { main_.post(std::move(task)); },
                          .decoder = std::make_unique<IgnoredPictures>(),
                          .audioPlayer = std::move(player),
                          .clipboard = std::make_unique<NoClipboard>(),
                          .watchForWake = [](auto) { return nullptr; },
                          .publicStunHosts = {}},
                      transport::P2pStreamClient::Callbacks{});
    });
  }
  ~HostSound() override {
    main_.run([&] { client_.reset(); });
  }

  void connect() {
    main_.run([&] {
      player_->clearMuteForNewSession();
      client_->connectP2p(
          {.signalingUrl = service_.signalingUrl(),
           .credentials = {test::RunningAgent::kDeviceId, test::RunningAgent::kPassword, guest_}},
          {.width = 640, .height = 360, .fps = 30, .bitrateKbps = 2000_kbps});
    });
  }

  test::Desktop desktop_;
  test::RunningService service_;
  const std::string account_ = service_.signUp();
  const std::string guest_ = service_.signUp("13900000000");
  test::SoundServer hostSound_;
  const std::string hostSoundAddress_ = std::getenv("PULSE_SERVER");
  const bool hostPlays_ = (hostSound_.playTone(), true);
  test::RunningAgent agent_{
      {.signalingUrl = service_.signalingUrl(), .authToken = account_, .soundServer = hostSoundAddress_}};
  test::SoundServer viewerSound_;  ///< From here on PULSE_SERVER names this one.
  Recorder recorder_;
  SerialQueue main_{"main"};
  AppleAudioPlayer* player_ = nullptr;
  std::optional<transport::P2pStreamClient> client_;
};

TEST_F(HostSound, PlaysTheHostsToneAndMutesAtOnce) {
  connect();
  ASSERT_TRUE(recorder_.hearsTone());
  const size_t from = recorder_.frames();
  const auto left = recorder_.next(kRate / 2);
  auto right = recorder_.rightSince(from);
  right.resize(left.size());
  // The host plays the tone on its left channel. Over a LAN it sends stereo; elsewhere one channel
  // of both sides' mean, which halves the tone and plays it on the right as well.
  const bool stereo = rms(right) < kAudible;
  const double amplitude = test::SoundServer::kToneAmplitude / (stereo ? 1.0 : 2.0);
  EXPECT_NEAR(rms(left), amplitude / std::numbers::sqrt2, amplitude * 0.1);
  EXPECT_NEAR(rms(right), stereo ? 0 : amplitude / std::numbers::sqrt2, amplitude * 0.1);
  EXPECT_NEAR(frequency(left), test::SoundServer::kToneHz, 10);

  main_.run([&] { client_->setAudioMuted(true); });
  const size_t mutedAt = recorder_.frames();
  (void)recorder_.next(kRate / 2);
  EXPECT_LT(audible(recorder_.since(mutedAt)), static_cast<size_t>(kRate) * 60 / 1000);
}

}  // namespace
}  // namespace quorvane::engine
