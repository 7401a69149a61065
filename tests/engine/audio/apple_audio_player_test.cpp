#include "engine/audio/apple_audio_player.h"

#include <gmock/gmock.h>

#include <future>

#include "engine/audio/pcm_decoding.h"
#include "wire/adpcm.h"
#include "wire/audio_header.h"

namespace quorvane::engine {
namespace {

using testing::ElementsAre;
using testing::ElementsAreArray;
using testing::IsEmpty;
using testing::SizeIs;
using wire::AudioCodec;

Bytes pcmBytes(std::initializer_list<int16_t> samples) {
  Bytes bytes;
  for (const int16_t sample : samples) {
    bytes.push_back(static_cast<uint8_t>(sample & 0xFF));
    bytes.push_back(static_cast<uint8_t>(static_cast<uint16_t>(sample) >> 8));
  }
  return bytes;
}

Bytes packet(AudioCodec codec, uint8_t channels, uint16_t rateDiv100, ByteView samples, uint16_t flags = 0) {
  const wire::AudioFrameHeaderData header{
      .codec = codec, .channels = channels, .sampleRateDiv100 = rateDiv100, .frames = 0, .flags = flags};
  return joined(header.serialize(), samples);
}

/// A stereo PCM packet of `frames` frames, every sample `value`.
Bytes stereoPcm(size_t frames, int16_t value = 1000) {
  Bytes samples;
  for (size_t i = 0; i < 2 * frames; ++i) {
    const Bytes one = pcmBytes({value});
    samples.insert(samples.end(), one.begin(), one.end());
  }
  return packet(AudioCodec::Pcm16, 2, 480, samples);
}

struct PcmCase {
  const char* name;
  uint8_t channels;
  uint16_t rateDiv100;
  Bytes samples;
  std::optional<std::vector<int16_t>> expected;
};

TEST(PcmDecoding, MakesStereoAt48kOrNothing) {
  const Bytes oddStereo = [] {
    Bytes bytes = pcmBytes({1, 2, 3, 4, 5});
    bytes.push_back(0x7F);
    return bytes;
  }();
  const PcmCase cases[] = {
      {"mono 24 kHz is stretched", 1, 240, pcmBytes({100, 200}),
       std::vector<int16_t>{100, 100, 100, 100, 150, 150, 200, 200}},
      {"the mean rounds down", 1, 240, pcmBytes({-1, 0}), std::vector<int16_t>{-1, -1, -1, -1, -1, -1, 0, 0}},
      {"mono 48 kHz is doubled", 1, 480, pcmBytes({100, 200}), std::vector<int16_t>{100, 100, 200, 200}},
      {"stereo stays, the odd byte and half frame go", 2, 480, oddStereo, std::vector<int16_t>{1, 2, 3, 4}},
      {"one byte is nothing", 2, 480, Bytes{0x01}, std::nullopt},
      {"mono at 44.1 kHz would play fast", 1, 441, pcmBytes({100, 200}), std::nullopt},
      {"stereo at 24 kHz would play fast", 2, 240, pcmBytes({100, 200}), std::nullopt},
      {"three channels would play slow", 3, 480, pcmBytes({1, 2, 3}), std::nullopt},
  };
  for (const PcmCase& c : cases)
    EXPECT_EQ(decodePcm16ToStereo48k(c.samples, c.channels, c.rateDiv100), c.expected) << c.name;
}

/// Plays nothing, and keeps what it was given until the test lets it go.
class RecordingOutput final : public platform::SoundOutput {
 public:
  struct Log {
    std::mutex mutex;
    std::vector<std::vector<float>> scheduled;
    std::vector<OnConsumed> waiting;
    int opened = 0;
    int attempts = 0;
    int stops = 0;
    float volume = 1;
    bool playing = false;
    bool failOpen = false;
    std::shared_future<void> openAnswers;  ///< Until then a new output does not open.
    std::function<void()> loseCurrent;
  };

  explicit RecordingOutput(Log& log) : log_(log) {}
  [[nodiscard]] bool isRunning() const override { return true; }
  [[nodiscard]] bool isPlaying() const override {
    const std::scoped_lock lock(log_.mutex);
    return log_.playing;
  }
  void schedule(std::vector<float> samples, OnConsumed onConsumed) override {
    const std::scoped_lock lock(log_.mutex);
    log_.scheduled.push_back(std::move(samples));
    log_.waiting.push_back(std::move(onConsumed));
  }
  void play() override {
    const std::scoped_lock lock(log_.mutex);
    log_.playing = true;
  }
  void stop() override {
    const std::scoped_lock lock(log_.mutex);
    log_.playing = false;
    log_.waiting.clear();
    ++log_.stops;
  }
  void setVolume(float volume) override {
    const std::scoped_lock lock(log_.mutex);
    log_.volume = volume;
  }

 private:
  Log& log_;
};

class AudioPlayer : public testing::Test {
 protected:
  AudioPlayer() {
    player_.onLog = [this](std::string_view tag, std::string_view message) {
      const std::scoped_lock lock(log_.mutex);
      lines_.push_back(std::string(tag) + ": " + std::string(message));
    };
  }

  /// Plays `payload` and tells how many frames reached the output.
  size_t framesOf(ByteView payload) {
    const size_t before = scheduled().size();
    player_.enqueueAudioPacket(payload);
    player_.drain();
    const auto all = scheduled();
    return all.size() == before ? 0 : all.back().size() / 2;
  }

  std::vector<std::vector<float>> scheduled() {
    const std::scoped_lock lock(log_.mutex);
    return log_.scheduled;
  }
  int opened() {
    const std::scoped_lock lock(log_.mutex);
    return log_.opened;
  }
  /// The output has played the oldest buffer it holds.
  void consumeOne() {
    RecordingOutput::OnConsumed done;
    {
      const std::scoped_lock lock(log_.mutex);
      done = std::move(log_.waiting.front());
      log_.waiting.erase(log_.waiting.begin());
    }
    done();
  }

  RecordingOutput::Log log_;
  std::vector<std::string> lines_;
  AppleAudioPlayer player_{
      [this](std::function<void()> onLost, const std::stop_token&) -> std::unique_ptr<platform::SoundOutput> {
        std::shared_future<void> answers;
        {
          const std::scoped_lock lock(log_.mutex);
          answers = log_.openAnswers;
        }
        if (answers.valid()) answers.wait();
        const std::scoped_lock lock(log_.mutex);
        ++log_.attempts;
        if (log_.failOpen) throw platform::SoundError("Connection refused");
        ++log_.opened;
        log_.loseCurrent = std::move(onLost);
        return std::make_unique<RecordingOutput>(log_);
      }};
};

TEST_F(AudioPlayer, PlaysWhatItCanDecodeAndDropsTheRest) {
  player_.start();
  const Bytes stereoHeaders(8, 0);  // Predictor 0 and step 0 for both channels.
  const auto adpcm = [&](uint8_t channels, uint16_t rate, size_t codes, uint16_t flags = 0) {
    return packet(AudioCodec::ImaAdpcm, channels, rate, joined(stereoHeaders, Bytes(codes, 0x11)), flags);
  };
  EXPECT_EQ(framesOf(adpcm(2, 480, 1)), 1U) << "one byte of codes is one frame";
  EXPECT_EQ(framesOf(adpcm(2, 480, 0)), 0U) << "channel headers alone";
  EXPECT_EQ(framesOf(stereoPcm(0)), 0U) << "a header alone";
  // Read as a mono block, the same bytes would give 32 frames: 8 bytes of codes after a 4-byte header.
  EXPECT_EQ(framesOf(adpcm(1, 480, 4)), 4U) << "mono at 48 kHz is a stereo block";
  EXPECT_EQ(framesOf(packet(AudioCodec::ImaAdpcm, 1, 240, Bytes{0, 0, 0, 0, 0x11})), 4U) << "mono at 24 kHz";
  EXPECT_EQ(framesOf(adpcm(2, 480, 4, wire::AudioFrameHeaderData::kSilence)), 0U) << "silence";
  EXPECT_EQ(framesOf(adpcm(2, 480, 4, 0x0002)), 0U) << "the second flag";
  EXPECT_EQ(framesOf(packet(static_cast<AudioCodec>(2), 2, 480, pcmBytes({1, 2, 3, 4}))), 0U)
      << "unknown codec";
  EXPECT_EQ(framesOf(packet(AudioCodec::Pcm16, 2, 441, pcmBytes({1, 2, 3, 4}))), 0U) << "another rate";

  EXPECT_EQ(framesOf(packet(AudioCodec::Pcm16, 2, 480, pcmBytes({16384, -32768}))), 1U);
  EXPECT_THAT(scheduled().back(), ElementsAre(0.5F, -1.0F));
}

TEST_F(AudioPlayer, KeepsAtMostSixBuffersInFlight) {
  player_.start();
  for (int i = 0; i < 7; ++i) player_.enqueueAudioPacket(stereoPcm(480));
  player_.drain();
  EXPECT_THAT(scheduled(), SizeIs(6));
  consumeOne();
  EXPECT_EQ(player_.inFlightBuffers(), 5);
  EXPECT_EQ(framesOf(stereoPcm(480)), 480U);
  EXPECT_THAT(scheduled(), SizeIs(7));
}

TEST_F(AudioPlayer, QueuesNoMoreWhileTheSoundServerIsSlowToAnswer) {
  std::promise<void> answer;
  {
    const std::scoped_lock lock(log_.mutex);
    log_.openAnswers = answer.get_future().share();
    log_.failOpen = true;
  }
  player_.start();
  for (int i = 0; i < 50; ++i) player_.enqueueAudioPacket(stereoPcm(480));
  answer.set_value();
  player_.drain();
  // Each packet that waited would try the server again, and a server that does not answer makes
  // each try wait.
  const std::scoped_lock lock(log_.mutex);
  EXPECT_LE(log_.attempts, 1 + AppleAudioPlayer::kMaxInFlightBuffers);
}

TEST_F(AudioPlayer, MuteSilencesAtOnceAndUnmuteResumesWithTheNextPacket) {
  player_.start();
  for (int i = 0; i < 3; ++i) player_.enqueueAudioPacket(stereoPcm(480));
  player_.drain();
  player_.setMuted(true);
  player_.drain();
  EXPECT_EQ(player_.inFlightBuffers(), 0);
  {
    const std::scoped_lock lock(log_.mutex);
    EXPECT_FALSE(log_.playing);
    EXPECT_THAT(log_.waiting, IsEmpty()) << "what was queued is dropped";
    EXPECT_EQ(log_.volume, 0);
  }
  EXPECT_EQ(framesOf(stereoPcm(480)), 0U);
  player_.setMuted(false);
  EXPECT_EQ(framesOf(stereoPcm(480)), 480U);
  const std::scoped_lock lock(log_.mutex);
  EXPECT_TRUE(log_.playing);
  EXPECT_EQ(log_.volume, 1);
}

TEST_F(AudioPlayer, BuildsItsOutputOnlyWhenItMayPlay) {
  player_.setMuted(false);
  player_.drain();
  EXPECT_EQ(opened(), 0) << "unmuting a player that never started";
  player_.setMuted(true);
  player_.start();
  player_.drain();
  EXPECT_EQ(opened(), 0) << "starting while muted";
  player_.setMuted(false);
  player_.drain();
  EXPECT_EQ(opened(), 1) << "the unmute of an active player";
  player_.stop();
  EXPECT_EQ(framesOf(stereoPcm(480)), 0U) << "a stopped player";
}

TEST_F(AudioPlayer, ANewSessionForgetsThePreviousMute) {
  player_.setMuted(true);
  player_.start();
  EXPECT_EQ(framesOf(stereoPcm(480)), 0U);
  player_.stop();
  // A silent re-pairing keeps the mute: only a connection to a new computer clears it.
  player_.start();
  EXPECT_EQ(framesOf(stereoPcm(480)), 0U);
  player_.stop();
  player_.clearMuteForNewSession();
  player_.start();
  EXPECT_FALSE(player_.isMuted());
  EXPECT_EQ(framesOf(stereoPcm(480)), 480U);
}

TEST_F(AudioPlayer, WithoutASoundServerLogsSeldomAndPlaysOnceOneIsBack) {
  {
    const std::scoped_lock lock(log_.mutex);
    log_.failOpen = true;
  }
  player_.start();
  EXPECT_EQ(framesOf(stereoPcm(480)), 0U);
  EXPECT_EQ(framesOf(stereoPcm(480)), 0U);
  EXPECT_THAT(lines_, ElementsAre("Audio: PulseAudio start failed: Connection refused"));
  {
    const std::scoped_lock lock(log_.mutex);
    log_.failOpen = false;
  }
  EXPECT_EQ(framesOf(stereoPcm(480)), 480U);
}

TEST_F(AudioPlayer, BuildsAFreshOutputWhenTheServerGoesAway) {
  player_.start();
  for (int i = 0; i < 6; ++i) player_.enqueueAudioPacket(stereoPcm(480));
  player_.drain();
  std::function<void()> lose;
  {
    const std::scoped_lock lock(log_.mutex);
    lose = log_.loseCurrent;
  }
  lose();
  player_.drain();
  EXPECT_EQ(opened(), 2) << "rebuilt at once";
  EXPECT_EQ(player_.inFlightBuffers(), 0);
  EXPECT_EQ(framesOf(stereoPcm(480)), 480U);
}

}  // namespace
}  // namespace quorvane::engine
