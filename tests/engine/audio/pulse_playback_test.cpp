#include <gmock/gmock.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cmath>
#include <numbers>
#include <thread>

#include "engine/audio/apple_audio_player.h"
#include "engine/audio/tone_probe.h"
#include "support/desktop/sound_server.h"
#include "support/eventually.h"
#include "support/temp_folder.h"
#include "wire/audio_header.h"

namespace quorvane::engine {
namespace {

constexpr double kAmplitude = 12000;
constexpr size_t kPacketFrames = 480;

/// Sends a continuous sine tone, in packets as the host sends them, while there is room for them.
class ToneSender {
 public:
  explicit ToneSender(AppleAudioPlayer& player)
      : thread_([this, &player](const std::stop_token& stop) {
          while (!stop.stop_requested()) {
            if (player.inFlightBuffers() < 4) {
              player.enqueueAudioPacket(nextPacket());
            } else {
              std::this_thread::sleep_for(2ms);
            }
          }
        }) {}

 private:
  Bytes nextPacket() {
    const wire::AudioFrameHeaderData header{.codec = wire::AudioCodec::Pcm16,
                                            .channels = 2,
                                            .sampleRateDiv100 = kRate / 100,
                                            .frames = kPacketFrames};
    Bytes payload = toBytes(header.serialize());
    for (size_t i = 0; i < kPacketFrames; ++i, ++frame_) {
      const double phase = 2 * std::numbers::pi * kToneHz * static_cast<double>(frame_) / kRate;
      const auto sample = static_cast<uint16_t>(static_cast<int16_t>(kAmplitude * std::sin(phase)));
      for (int channel = 0; channel < 2; ++channel) {
        payload.push_back(static_cast<uint8_t>(sample & 0xFF));
        payload.push_back(static_cast<uint8_t>(sample >> 8));
      }
    }
    return payload;
  }

  uint64_t frame_ = 0;
  std::jthread thread_;
};

class PulsePlayback : public testing::Test {
 protected:
  std::optional<test::SoundServer> server_{std::in_place};
  std::optional<Recorder> recorder_{std::in_place};
  AppleAudioPlayer player_;
};

TEST_F(PulsePlayback, PlaysTheToneItIsSent) {
  player_.start();
  const ToneSender sender(player_);
  ASSERT_TRUE(recorder_->hearsTone());
  const auto tone = recorder_->next(kRate / 2);
  EXPECT_NEAR(rms(tone), kAmplitude / std::numbers::sqrt2, kAmplitude * 0.05);
  EXPECT_NEAR(frequency(tone), kToneHz, 10);
}

TEST_F(PulsePlayback, MuteSilencesWhatIsAlreadyQueued) {
  player_.start();
  const ToneSender sender(player_);
  ASSERT_TRUE(recorder_->hearsTone());
  const size_t mutedAt = recorder_->frames();
  player_.setMuted(true);
  (void)recorder_->next(kRate / 2);
  // What the player and the server held when the mute came, up to 80 ms, is dropped, not played out.
  EXPECT_LT(audible(recorder_->since(mutedAt)), static_cast<size_t>(kRate) * 25 / 1000);
  player_.setMuted(false);
  EXPECT_TRUE(recorder_->hearsTone());
}

TEST_F(PulsePlayback, FollowsTheDefaultOutputWhenItChanges) {
  player_.start();
  const ToneSender sender(player_);
  ASSERT_TRUE(recorder_->hearsTone());
  server_->setDefaultOutput("headphones");
  recorder_.reset();  // Hears the new default from its start.
  recorder_.emplace();
  EXPECT_TRUE(recorder_->hearsTone());
}

TEST(SoundServerMissing, ThePlayerLogsAndStaysSilent) {
  setenv("PULSE_SERVER", "unix:/nonexistent/socket", 1);
  std::vector<std::string> lines;
  {
    AppleAudioPlayer player;
    player.onLog = [&](std::string_view tag, std::string_view line) {
      lines.push_back(std::string(tag) + " " + std::string(line));
    };
    player.start();
    player.enqueueAudioPacket(joined(
        wire::AudioFrameHeaderData{.codec = wire::AudioCodec::Pcm16, .channels = 2, .sampleRateDiv100 = 480}
            .serialize(),
        Bytes(1920, 0x10)));
    player.drain();
    EXPECT_EQ(player.inFlightBuffers(), 0);
  }
  unsetenv("PULSE_SERVER");
  ASSERT_THAT(lines, testing::SizeIs(1));
  EXPECT_THAT(lines[0], testing::StartsWith("Audio PulseAudio start failed: "));
}

/// A sound server that takes every connection and never says a word.
class HungSoundServer {
 public:
  HungSoundServer() {
    const std::string path = (folder_.path() / "native").string();
    sockaddr_un address{.sun_family = AF_UNIX, .sun_path = {}};
    path.copy(address.sun_path, sizeof address.sun_path - 1);
    if (listening_ < 0 || bind(listening_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(listening_, 16) != 0) {
      throw std::runtime_error("cannot listen on " + path);
    }
    setenv("PULSE_SERVER", ("unix:" + path).c_str(), 1);
    accepting_ = std::jthread([this](const std::stop_token& stop) {
      while (!stop.stop_requested()) {
        pollfd waiting{.fd = listening_, .events = POLLIN, .revents = 0};
        if (poll(&waiting, 1, 20) == 1) held_.emplace_back(accept(listening_, nullptr, nullptr));
      }
    });
  }
  ~HungSoundServer() {
    accepting_ = {};
    unsetenv("PULSE_SERVER");
    for (const int connection : held_) close(connection);
    close(listening_);
  }

 private:
  test::TempFolder folder_;
  int listening_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  std::vector<int> held_;
  std::jthread accepting_;
};

TEST(SoundServerHung, StoppingTheSessionDoesNotWaitForIt) {
  const HungSoundServer server;
  const Bytes packet = joined(
      wire::AudioFrameHeaderData{.codec = wire::AudioCodec::Pcm16, .channels = 2, .sampleRateDiv100 = 480}
          .serialize(),
      Bytes(1920, 0x10));
  // The session's sound arrives every 10 ms while each output the player opens waits for an answer.
  const auto playFor = [&](AppleAudioPlayer& player, Millis length) {
    player.start();
    for (Millis played{}; played < length; played += 10ms) {
      player.enqueueAudioPacket(packet);
      std::this_thread::sleep_for(10ms);
    }
  };
  // Well beyond the sound library's own latency, well below its patience with a silent server.
  constexpr Millis kMoment = 400ms;
  auto player = std::make_unique<AppleAudioPlayer>();
  for (const Millis length : {300ms, 3500ms}) {
    playFor(*player, length);
    const Instant stopping = monotonicNow();
    player->stop();
    EXPECT_LT(monotonicNow() - stopping, kMoment) << "after " << length.count() << " ms";
  }
  playFor(*player, 300ms);
  const Instant releasing = monotonicNow();
  player.reset();
  EXPECT_LT(monotonicNow() - releasing, kMoment) << "a player released while it plays";
}

TEST_F(PulsePlayback, PlaysAgainAfterTheSoundServerRestarts) {
  player_.start();
  const ToneSender sender(player_);
  ASSERT_TRUE(recorder_->hearsTone());
  recorder_.reset();
  server_.reset();
  server_.emplace();
  recorder_.emplace();
  EXPECT_TRUE(recorder_->hearsTone());
}

}  // namespace
}  // namespace quorvane::engine
