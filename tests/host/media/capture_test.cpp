#include <gmock/gmock.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <random>

#include "base/text.h"
#include "host/media/mac_screen_capturer.h"
#include "host/media/system_media.h"
#include "platform/linux/capture/rgb_image.h"
#include "platform/screen_source.h"
#include "support/desktop/desktop.h"
#include "support/desktop/sound_server.h"
#include "support/video/screening_room.h"

namespace quorvane::host {
namespace {

using test::Desktop;
using test::eventually;
using testing::HasSubstr;

constexpr uint32_t kRed = 0xFF0000;
constexpr uint32_t kGreen = 0x00FF00;
constexpr uint32_t kBlue = 0x0000FF;
constexpr uint32_t kTeal = 0x208080;

std::string run(std::vector<std::string> arguments) {
  test::ChildProcess program({.arguments = std::move(arguments)});
  EXPECT_EQ(program.wait(), 0) << program.output();
  return program.output();
}

/// The real capturer feeding the real encoder, as a session joins them.
class Broadcast {
 public:
  // Unless the test has a sound server, there must be none to find.
  Broadcast() { setenv("PULSE_SERVER", "unix:/nonexistent", 0); }

  std::optional<CaptureInfo> start(const CaptureRequest& request = {}, uint8_t codec = 1) {
    const auto info = capturer->start(
        request,
        {.onFrame = [this](auto picture, Instant time) { encoder->encode(std::move(picture), time, false); },
         .onRefinementFrame =
             [this](auto picture, Instant time) {
               ++stills, encoder->encode(std::move(picture), time, true);
             },
         .onAudioPcm =
             [this](std::span<const int16_t> pcm, Instant) {
               const std::lock_guard lock(mutex_);
               sound_.insert(sound_.end(), pcm.begin(), pcm.end());
             }});
    if (!info) return info;
    EXPECT_TRUE(encoder->start({info->captureWidth, info->captureHeight, request.fps, 20000_kbps, codec},
                               room.entrance()));
    capturer->repeatLastFrame();
    return info;
  }

  /// Waits until the stream has been silent for much longer than a refinement takes to come.
  [[nodiscard]] bool comesToRest() {
    return eventually([&] {
      const size_t before = room.all().size();
      std::this_thread::sleep_for(700ms);
      return stills > 0 && room.all().size() == before;
    });
  }

  std::string log() {
    const std::lock_guard lock(mutex_);
    return log_;
  }

  /// Whether the last tenth of a second is the sound server's tone, at 48 kHz and on the left only.
  bool hearsTone() {
    constexpr size_t kSamples = 2 * 4800;
    const std::lock_guard lock(mutex_);
    if (sound_.size() < kSamples) return false;
    const auto recent = std::span(sound_).last(kSamples);
    int cycles = 0, left = 0, right = 0;
    for (size_t i = 2; i < kSamples; i += 2) {
      cycles += recent[i - 2] < 0 && recent[i] >= 0;
      left = std::max<int>(left, recent[i]);
      right = std::max<int>(right, recent[i + 1]);
    }
    return std::abs(cycles - test::SoundServer::kToneHz / 10) <= 1 &&
           std::abs(left - test::SoundServer::kToneAmplitude) < 500 && right < 50;
  }

 private:
  std::mutex mutex_;
  std::string log_;
  std::vector<int16_t> sound_;

 public:
  std::atomic<int> stills = 0;
  test::ScreeningRoom room;
  std::unique_ptr<VideoEncoder> encoder = makeSystemEncoder();
  std::unique_ptr<ScreenCapturer> capturer =
      makeSystemCapturer([this](std::string_view tag, std::string_view message) {
        const std::lock_guard lock(mutex_);
        log_ += concat("[", tag, "] ", message, "\n");
      });
};

TEST(Capture, ConvertsInBandsAsOneThreadDoes) {
  constexpr platform::Size kOdd{642, 362};  // 181 pairs of rows, which share out unevenly.
  std::vector<uint32_t> pixels(kOdd.width * kOdd.height);
  std::minstd_rand random(3);
  std::ranges::generate(pixels, [&] { return static_cast<uint32_t>(random()); });
  const platform::RgbImage image{pixels, kOdd};
  platform::Picture serial(kOdd, platform::PixelFormat::Sdr8);
  platform::Picture banded(kOdd, platform::PixelFormat::Sdr8);
  platform::convertToBt709(image, serial);
  BandPool bands("test", 4);
  platform::convertToBt709(image, banded, bands);
  for (int plane = 0; plane < 3; ++plane) {
    const size_t bytes = static_cast<size_t>(serial.stride(plane) * serial.rows(plane));
    EXPECT_EQ(std::memcmp(serial.plane(plane), banded.plane(plane), bytes), 0) << plane;
  }
}

/// The pictures of one display: the first, and the one that a still screen gives again.
class DisplayPictures {
 public:
  platform::ScreenStream::Callbacks callbacks() {
    return {.onFrame =
                [this](const platform::SharedPicture& picture, Instant) {
                  const std::lock_guard lock(mutex_);
                  if (!first_) first_ = *picture;
                },
            .onStill =
                [this](const platform::SharedPicture& picture, Instant now) {
                  const std::lock_guard lock(mutex_);
                  still_ = *picture;
                  stillAt_ = now;
                },
            .onStopped = [](std::string_view) {}};
  }
  /// The picture of the first still after `since`.
  std::optional<platform::Picture> stillAfter(Instant since) {
    std::optional<platform::Picture> found;
    static_cast<void>(eventually([&] {
      const std::lock_guard lock(mutex_);
      if (still_ && stillAt_ > since) found = still_;
      return found.has_value();
    }));
    return found;
  }
  std::optional<platform::Picture> first() {
    static_cast<void>(eventually([&] {
      const std::lock_guard lock(mutex_);
      return first_.has_value();
    }));
    const std::lock_guard lock(mutex_);
    return first_;
  }

 private:
  std::mutex mutex_;
  std::optional<platform::Picture> first_;
  std::optional<platform::Picture> still_;
  Instant stillAt_;
};

bool samePictures(const platform::Picture& a, const platform::Picture& b) {
  for (int plane = 0; plane < 3; ++plane) {
    const size_t bytes = static_cast<size_t>(a.stride(plane) * a.rows(plane));
    if (a.size() != b.size() || std::memcmp(a.plane(plane), b.plane(plane), bytes) != 0) return false;
  }
  return true;
}

/// A teal desktop with a square cursor, on which tiles are painted and the cursor moved at random,
/// and what reading its first display whole shows.
class ChangingScreen {
 public:
  explicit ChangingScreen(unsigned seed) : random_(seed) {
    desktop_.paint(kTeal);
    desktop_.showRedSquareCursor(31);
    const platform::DisplayInfo display = source_->displays().front();
    options_ = {.display = display.id, .size = display.size, .minFrameInterval = 5ms, .stillAfter = 150ms};
  }
  /// A stream of the whole display that makes a still soon after the screen rests.
  std::unique_ptr<platform::ScreenStream> open(platform::ScreenStream::Callbacks callbacks) {
    return source_->open(options_, std::move(callbacks));
  }
  /// Tiles at odd places, some over the edge, each at most `widest` by `tallest`.
  void paintTiles(int count, int widest, int tallest) {
    for (int tile = 0; tile < count; ++tile) {
      desktop_.paint({below(1300) - 10, below(740) - 10, 1 + below(widest), 1 + below(tallest)},
                     static_cast<uint32_t>(random_()) & 0xFFFFFF);
    }
  }
  void moveCursor() { run({"xdotool", "mousemove", concat(below(1280)), concat(below(720))}); }
  /// The first picture of a fresh stream, which reads the whole display.
  std::optional<platform::Picture> wholeRead() {
    DisplayPictures whole;
    const auto read = open(whole.callbacks());
    return whole.first();
  }

 private:
  int below(int limit) { return static_cast<int>(random_() % limit); }

  Desktop desktop_;
  std::unique_ptr<platform::ScreenSource> source_ = platform::makeScreenSource();
  platform::ScreenStream::Options options_;
  std::minstd_rand random_;
};

// A stream reads only what was drawn and where the cursor was and is. Tiles at odd places, some over
// the edge, and a cursor that moves must leave the same picture as reading the whole display at once.
TEST(Capture, ReadsOnlyWhatChangedAndShowsWhatAWholeReadShows) {
  ChangingScreen screen(11);
  DisplayPictures changing;
  const auto stream = screen.open(changing.callbacks());
  for (int round = 0; round < 8; ++round) {
    screen.paintTiles(6, 150, 150);
    if (round % 2 == 1) screen.moveCursor();
    const Instant drawn = monotonicNow();
    const auto shown = changing.stillAfter(drawn);
    ASSERT_TRUE(shown) << round;
    const auto expected = screen.wholeRead();
    ASSERT_TRUE(expected) << round;
    EXPECT_TRUE(samePictures(*shown, *expected)) << round;
  }
}

/// Keeps pictures as an encoder on a thread of its own does: the one it encodes and the one that
/// waits, or, while the test holds one for long, only the newest beside it. It counts how many
/// pictures went by since the newest one's memory last held a picture.
class HoldingConsumer {
 public:
  platform::ScreenStream::Callbacks callbacks() {
    return {.onFrame =
                [this](platform::SharedPicture picture, Instant) {
                  const std::lock_guard lock(mutex_);
                  ++count_;
                  const auto [last, fresh] = lastHeld_.try_emplace(picture.get(), count_);
                  missed_ = fresh ? 0 : count_ - std::exchange(last->second, count_) - 1;
                  previous_ = pinned_ ? nullptr : std::move(newest_);
                  newest_ = std::move(picture);
                },
            .onStill =
                [this](const platform::SharedPicture& picture, Instant now) {
                  const std::lock_guard lock(mutex_);
                  still_ = {*picture, missed_};
                  stillAt_ = now;
                },
            .onStopped = [](std::string_view) {}};
  }
  /// Holds the newest picture until `unpin`.
  void pin() {
    const std::lock_guard lock(mutex_);
    pinned_ = newest_;
    previous_.reset();
  }
  void unpin() {
    const std::lock_guard lock(mutex_);
    pinned_.reset();
  }
  /// The still after `since`, and how many pictures its memory missed before it.
  std::optional<std::pair<platform::Picture, int>> stillAfter(Instant since) {
    std::optional<std::pair<platform::Picture, int>> found;
    static_cast<void>(eventually([&] {
      const std::lock_guard lock(mutex_);
      if (still_ && stillAt_ > since) found = still_;
      return found.has_value();
    }));
    return found;
  }

 private:
  std::mutex mutex_;
  platform::SharedPicture newest_, previous_, pinned_;
  std::map<const platform::Picture*, int> lastHeld_;
  int count_ = 0;
  int missed_ = 0;
  std::optional<std::pair<platform::Picture, int>> still_;
  Instant stillAt_;
};

// A consumer keeps pictures while the stream makes the next ones in others, which must then be brought
// up to date with all that they missed, one picture or many, and show what a whole read shows.
TEST(Capture, APictureGivenBackAfterMissingFramesShowsWhatAWholeReadShows) {
  ChangingScreen screen(29);
  HoldingConsumer holding;
  const auto stream = screen.open(holding.callbacks());
  int mostMissed = 0;
  for (int round = 0; round < 15; ++round) {
    if (round % 5 == 4) holding.unpin();
    screen.paintTiles(5, 301, 201);
    if (round % 5 == 2) screen.moveCursor();
    const auto shown = holding.stillAfter(monotonicNow());
    ASSERT_TRUE(shown) << round;
    if (round % 5 == 0) holding.pin();
    const auto expected = screen.wholeRead();
    ASSERT_TRUE(expected) << round;
    EXPECT_TRUE(samePictures(shown->first, *expected)) << round << " after missing " << shown->second;
    mostMissed = std::max(mostMissed, shown->second);
  }
  EXPECT_GE(mostMissed, 3);
}

TEST(Capture, BothCodecsShowTheScreenInItsColoursAtFullAndHalfSize) {
  constexpr std::array<uint32_t, 7> kBars{kRed, kGreen, kBlue, 0xFFFFFF, 0x000000, 0xE0AC69, kTeal};
  Desktop desktop;
  for (const auto& [codec, shrink] : {std::pair{1, 1}, {2, 1}, {1, 2}}) {
    desktop.paint(0x808080);
    Broadcast broadcast;
    const auto info =
        broadcast.start({.width = 1280 / shrink, .wantHdr10 = true}, static_cast<uint8_t>(codec));
    ASSERT_TRUE(info);
    EXPECT_EQ(info->captureHeight, 720 / shrink);
    EXPECT_FALSE(info->captureHdr10);
    ASSERT_TRUE(broadcast.room.waitUntilShown(50, 50, 0x808080));
    for (int bar = 0; const uint32_t colour : kBars) {
      desktop.paint({bar * 180, 0, 180, 200}, colour);
      EXPECT_TRUE(broadcast.room.waitUntilShown((bar * 180 + 90) / shrink, 50, colour))
          << codec << " " << bar;
      ++bar;
    }
  }
}

TEST(Capture, AStillScreenGivesOneRefinementThenNothingUntilAKeyframeIsWanted) {
  Desktop desktop;
  Broadcast broadcast;
  ASSERT_TRUE(broadcast.start());
  ASSERT_TRUE(broadcast.comesToRest());

  const size_t before = broadcast.room.all().size();
  const int stillsBefore = broadcast.stills;
  desktop.paint(kTeal);
  ASSERT_TRUE(eventually([&] { return broadcast.stills > stillsBefore; }));
  ASSERT_TRUE(broadcast.comesToRest());
  const auto frames = broadcast.room.all();
  // A busy machine may show a paint in two pictures, but the screen comes to rest once.
  const auto afterPaint = std::span(frames).subspan(before);
  ASSERT_GE(afterPaint.size(), 2U);
  EXPECT_EQ(broadcast.stills, stillsBefore + 1);
  EXPECT_EQ(std::ranges::count_if(afterPaint, [](const auto& shown) { return shown.frame.isRefinement; }), 1);
  EXPECT_TRUE(afterPaint.back().frame.isRefinement);
  EXPECT_GE(afterPaint.back().frame.timestamp - afterPaint.end()[-2].frame.timestamp, 220ms);

  broadcast.encoder->forceKeyframe();
  broadcast.capturer->repeatLastFrame();
  ASSERT_TRUE(eventually([&] { return broadcast.room.all().size() > frames.size(); }));
  const test::Screened repeated = broadcast.room.all()[frames.size()];
  EXPECT_TRUE(repeated.frame.keyframe);
  EXPECT_TRUE(repeated.shows(50, 50, kTeal));
}

/// How often this process's threads of that name have gone to sleep of their own accord; nothing
/// when there is none.
std::optional<long> sleepsOf(std::string_view name) {
  constexpr size_t kThreadNameLength = 15;  // The kernel keeps no more of a name: ours keep their end.
  std::optional<long> sleeps;
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
    std::string comm;
    std::getline(std::ifstream(task.path() / "comm"), comm);
    if (comm != name.substr(name.size() - std::min(name.size(), kThreadNameLength))) continue;
    std::ifstream status(task.path() / "status");
    for (std::string line; std::getline(status, line);) {
      constexpr std::string_view kField = "voluntary_ctxt_switches:";
      if (line.starts_with(kField)) sleeps = sleeps.value_or(0) + std::stol(line.substr(kField.size()));
    }
  }
  return sleeps;
}

// On a still screen the capture and encoding threads sleep until something changes: a few wakes a
// second, where following the cursor at the frame rate would be sixty.
TEST(Capture, AStillScreenLetsItsThreadsSleep) {
  Desktop desktop;
  Broadcast broadcast;
  ASSERT_TRUE(broadcast.start());
  ASSERT_TRUE(broadcast.comesToRest());
  for (const std::string_view thread : {"quorvane.capture", "quorvane.encode"}) {
    const std::optional<long> before = sleepsOf(thread);
    ASSERT_TRUE(before.has_value()) << thread;
    std::this_thread::sleep_for(2s);
    EXPECT_LT(sleepsOf(thread).value_or(0) - *before, 30) << thread;
  }
}

TEST(Capture, NeverRunsFasterThanTheFrameRate) {
  Desktop desktop(640, 360);
  Broadcast broadcast;
  ASSERT_TRUE(broadcast.start({.fps = 20}));
  uint32_t colour = 0;
  ASSERT_TRUE(eventually([&] {
    desktop.paint(++colour);
    return broadcast.room.all().size() > 20;
  }));
  const auto frames = broadcast.room.all();
  EXPECT_GE(frames[20].frame.timestamp - frames[0].frame.timestamp, 19 * 50ms);
}

TEST(Capture, DrawsTheCursorWhereverItMoves) {
  Desktop desktop;
  desktop.paint(kTeal);
  Broadcast broadcast;
  ASSERT_TRUE(broadcast.start());
  desktop.showRedSquareCursor(32);
  for (const auto& [x, y] : {std::pair{200, 100}, {0, 0}, {1279, 719}}) {
    run({"xdotool", "mousemove", concat(x), concat(y)});
    EXPECT_TRUE(broadcast.room.waitUntilShown(std::abs(x - 8), std::abs(y - 8), kRed)) << x;
  }
  EXPECT_TRUE(broadcast.room.waitUntilShown(192, 92, kTeal));
}

TEST(Capture, SaysWhyWhenThereIsNoDesktop) {
  unsetenv("DISPLAY");
  Broadcast broadcast;
  EXPECT_FALSE(broadcast.start());
  EXPECT_FALSE(broadcast.capturer->supportsVirtualDisplay());
  EXPECT_THAT(broadcast.log(), HasSubstr("[Capture] X11 SHM capture start failed: cannot connect"));
}

TEST(Capture, GoesOnWithoutSoundOrAVirtualDisplay) {
  Desktop desktop;
  desktop.paint(kTeal);
  Broadcast broadcast;
  EXPECT_FALSE(broadcast.capturer->supportsVirtualDisplay());
  const auto info = broadcast.start({.wantVirtualDisplay = true});
  ASSERT_TRUE(info);
  EXPECT_FALSE(info->audioCaptureActive);
  EXPECT_FALSE(info->usingVirtualDisplay);
  EXPECT_THAT(broadcast.log(), HasSubstr("(continuing video-only)"));
  EXPECT_TRUE(broadcast.room.waitUntilShown(50, 50, kTeal));
}

TEST(Capture, HearsWhatTheDefaultOutputPlaysAndFollowsIt) {
  const Desktop desktop;
  test::SoundServer sound;
  Broadcast broadcast;
  ASSERT_TRUE(broadcast.start().value().audioCaptureActive) << broadcast.log();
  sound.playTone();
  EXPECT_TRUE(eventually([&] { return broadcast.hearsTone(); }));

  run({"pactl", "set-sink-mute", "headphones", "1"});
  run({"pactl", "unload-module", "0"});  // The speakers are unplugged.
  EXPECT_TRUE(eventually([&] { return !broadcast.hearsTone(); }));
  run({"pactl", "set-sink-mute", "headphones", "0"});
  sound.playTone();
  EXPECT_TRUE(eventually([&] { return broadcast.hearsTone(); }));
}

TEST(VirtualDisplay, AppearsBesideTheDesktopChangesItsModeAndGoesAway) {
  Desktop desktop(1280, 720, Desktop::Outputs::WithSpares);
  Broadcast broadcast;
  EXPECT_TRUE(broadcast.capturer->supportsVirtualDisplay());
  const auto first = broadcast.start({.width = 801, .height = 601, .fps = 20, .wantVirtualDisplay = true});
  ASSERT_TRUE(first && first->usingVirtualDisplay) << broadcast.log();
  EXPECT_EQ(first->captureWidth, 800);
  EXPECT_EQ(first->displayCount, 2u);
  EXPECT_THAT(broadcast.log(), HasSubstr(" (800x600@30Hz, max=2560x1600)"));
  desktop.paint({1280, 0, 800, 600}, kGreen);
  EXPECT_TRUE(broadcast.room.waitUntilShown(50, 50, kGreen));

  const auto second = broadcast.start({.width = 1600, .height = 900, .wantVirtualDisplay = true});
  ASSERT_TRUE(second);
  EXPECT_EQ(second->captureHeight, 900);
  EXPECT_THAT(broadcast.log(), HasSubstr(concat("Reconfigured XRandR virtual display id=",
                                                first->activeDisplayId, " -> 1600x900@60Hz")));
  EXPECT_THAT(run({"xrandr"}), HasSubstr("current 2880 x 900"));

  EXPECT_EQ(broadcast.start().value().displayCount, 1u);
  EXPECT_THAT(run({"xrandr"}), testing::AllOf(HasSubstr("current 1280 x 720"), Not(HasSubstr("Quorvane"))));
  EXPECT_TRUE(broadcast.capturer->supportsVirtualDisplay());
}

/// The desktop's displays, except that the second listing fails.
class ScreenThatFailsOnce final : public platform::ScreenSource {
 public:
  std::vector<platform::DisplayInfo> displays() override {
    if (++listings_ == 2) throw platform::ScreenError("the server was busy");
    return screen_->displays();
  }
  std::unique_ptr<platform::ScreenStream> open(const platform::ScreenStream::Options& options,
                                               platform::ScreenStream::Callbacks callbacks) override {
    return screen_->open(options, std::move(callbacks));
  }

 private:
  std::unique_ptr<platform::ScreenSource> screen_ = platform::makeScreenSource();
  int listings_ = 0;
};

TEST(VirtualDisplay, IsWaitedForThroughAListingThatFails) {
  Desktop desktop(1280, 720, Desktop::Outputs::WithSpares);
  Broadcast broadcast;
  broadcast.capturer = std::make_unique<MacScreenCapturer>(
      std::make_unique<ScreenThatFailsOnce>(), platform::makeVirtualDisplayDriver(),
      platform::openSystemSound, [](std::string_view, std::string_view) {});
  const auto info = broadcast.start({.width = 800, .height = 600, .wantVirtualDisplay = true});
  ASSERT_TRUE(info);
  EXPECT_TRUE(info->usingVirtualDisplay);
  EXPECT_EQ(info->captureWidth, 800);
}

TEST(VirtualDisplay, StandsInOnAHeadlessMachine) {
  const Desktop desktop(1280, 720, Desktop::Outputs::WithSpares);
  run({"xrandr", "--output", "DUMMY0", "--off"});
  Broadcast broadcast;
  const auto info = broadcast.start({.width = 1024, .height = 768});
  ASSERT_TRUE(info && info->usingVirtualDisplay) << broadcast.log();
  EXPECT_EQ(info->captureHeight, 768);
  EXPECT_THAT(broadcast.log(), HasSubstr("no physical display detected (headless)"));
}

TEST(Displays, AreChosenByIndexAndFollowedWhenTheyMoveOrGo) {
  Desktop desktop(1280, 720, Desktop::Outputs::WithSpares);
  run({"xrandr", "--addmode", "DUMMY1", "800x600"});
  run({"xrandr", "--output", "DUMMY1", "--mode", "800x600", "--pos", "1280x0"});
  desktop.paint(kRed);
  desktop.paint({1280, 0, 800, 600}, kBlue);

  Broadcast broadcast;
  EXPECT_EQ(broadcast.start({.displayIndex = 2}).value().captureWidth, 1280);
  EXPECT_TRUE(broadcast.room.waitUntilShown(50, 50, kRed));
  EXPECT_EQ(broadcast.start({.displayIndex = 5}).value().captureWidth, 800);
  EXPECT_TRUE(broadcast.room.waitUntilShown(50, 50, kBlue));

  run({"xrandr", "--output", "DUMMY1", "--pos", "0x720"});
  desktop.paint({0, 720, 800, 600}, kGreen);
  EXPECT_TRUE(broadcast.room.waitUntilShown(50, 50, kGreen)) << broadcast.log();

  run({"xrandr", "--output", "DUMMY1", "--off"});
  EXPECT_TRUE(eventually([&] { return broadcast.log().find("X11 stream stopped: ") != std::string::npos; }));
}

}  // namespace
}  // namespace quorvane::host
