#include <gmock/gmock.h>

#include <condition_variable>
#include <deque>

#include "base/serial_queue.h"
#include "engine/video/encoded_stream.h"
#include "engine/video/watched_decoder.h"

namespace quorvane::engine {
namespace {

using namespace testing;
using platform::DecodeStatus;

constexpr DecodeStatus kOk = DecodeStatus::Ok;
/// A failure that is neither a broken picture nor a broken session.
constexpr DecodeStatus kOrdinary = DecodeStatus::Unsupported;

/// What becomes of one frame: what submitting it answers, and then what its handler is told.
struct Outcome {
  DecodeStatus submitted = kOk;
  DecodeStatus decoded = kOk;
};

/// The outcomes of the frames to come, in order, whichever session takes them; every frame
/// succeeds once they run out.
class Script {
 public:
  void plan(std::initializer_list<Outcome> outcomes) {
    const std::lock_guard lock(mutex_);
    outcomes_.insert(outcomes_.end(), outcomes);
  }
  Outcome next() {
    const std::lock_guard lock(mutex_);
    ++submissions;
    if (outcomes_.empty()) return {};
    const Outcome outcome = outcomes_.front();
    outcomes_.pop_front();
    return outcome;
  }

  /// Frames end only once let go, so that frames given together reach the same session however
  /// slowly the test's thread runs.
  void hold() {
    const std::lock_guard lock(mutex_);
    held_ = true;
  }
  void letGo() {
    {
      const std::lock_guard lock(mutex_);
      held_ = false;
    }
    letGo_.notify_all();
  }
  void awaitLetGo() {
    std::unique_lock lock(mutex_);
    letGo_.wait(lock, [&] { return !held_; });
  }

  std::atomic<int> sessions = 0;
  std::atomic<int> submissions = 0;

 private:
  std::mutex mutex_;
  std::condition_variable letGo_;
  bool held_ = false;
  std::deque<Outcome> outcomes_;
};

/// A session that decodes nothing: each frame ends as the script says, on a thread of its own, and a
/// frame still waiting when the session is invalidated ends as invalid, as a real one's does.
class ScriptedSession final : public platform::DecompressionSession {
 public:
  explicit ScriptedSession(Script& script) : script_(script) { ++script.sessions; }

  DecodeStatus decodeFrame(ByteView, int64_t, OutputHandler handler) override {
    const Outcome outcome = script_.next();
    if (outcome.submitted != kOk) return outcome.submitted;
    {
      const std::lock_guard lock(mutex_);
      if (invalid_) return DecodeStatus::InvalidSession;
      ++unfinished_;
    }
    worker_.post([this, outcome, handler = std::move(handler)] {
      script_.awaitLetGo();
      bool invalid = false;
      {
        const std::lock_guard lock(mutex_);
        invalid = invalid_;
      }
      const DecodeStatus status = invalid ? DecodeStatus::InvalidSession : outcome.decoded;
      handler(status, status == kOk ? picture() : nullptr);
      const std::lock_guard lock(mutex_);
      --unfinished_;
      finished_.notify_all();
    });
    return kOk;
  }
  void waitForAsynchronousFrames() override {
    std::unique_lock lock(mutex_);
    finished_.wait(lock, [&] { return unfinished_ == 0; });
  }
  void invalidate() override {
    const std::lock_guard lock(mutex_);
    invalid_ = true;
  }

 private:
  static platform::ImageRef picture() {
    static const std::vector<uint8_t> samples(16 * 16 * 3 / 2, 128);
    auto image = std::make_shared<platform::DecodedImage>();
    image->size = {16, 16};
    image->layout = platform::ImageLayout::Yuv420;
    image->planes = {samples.data(), samples.data() + 256, samples.data() + 320};
    image->strides = {16, 8, 8};
    return image;
  }

  Script& script_;
  std::mutex mutex_;
  std::condition_variable finished_;
  int unfinished_ = 0;
  bool invalid_ = false;
  SerialQueue worker_{"scripted-decode"};  ///< Last, so that it ends first.
};

class DecoderRecovery : public Test {
 protected:
  /// The stream's next frame, a keyframe when asked.
  Bytes frame(bool keyframe = false) { return stream_.encodeColour(0x808080, keyframe); }
  /// Decodes the stream's next frame and answers whether it was accepted.
  bool decode(bool keyframe = false) { return watched_.decode(1, frame(keyframe)); }
  /// Waits for every accepted frame, and for the rebuilds that they started: those that are known to
  /// come until they have, and then a while for any that should not.
  void settle(int sessions = 1, size_t notices = 0) {
    ASSERT_TRUE(watched_.settled());
    ASSERT_TRUE(
        test::eventually([&] { return script_.sessions >= sessions && this->notices().size() >= notices; }));
    std::this_thread::sleep_for(50ms);
  }
  std::vector<std::string> notices() { return watched_.notices(); }

  Script script_;
  EncodedStream stream_{platform::VideoFormat::H264, {64, 64}};
  WatchedDecoder watched_{[this](const platform::VideoDescription&, platform::OutputFormat) {
    return platform::Created{.session = std::make_unique<ScriptedSession>(script_)};
  }};
};

TEST_F(DecoderRecovery, AsksForAKeyframeOnTheThirdOrdinaryFailureInARow) {
  script_.plan({{.decoded = kOk},
                {.decoded = kOrdinary},
                {.decoded = kOrdinary},
                {.decoded = kOk},
                {.decoded = kOrdinary},
                {.decoded = kOrdinary}});
  for (int i = 0; i < 6; ++i) EXPECT_TRUE(decode(i == 0));
  settle();
  EXPECT_THAT(notices(), IsEmpty()) << "a good picture starts the count again";

  script_.plan({{.decoded = kOrdinary}});
  EXPECT_TRUE(decode());
  settle();
  EXPECT_THAT(notices(), ElementsAre("async err=-12906"));
  EXPECT_EQ(script_.sessions, 1);
}

TEST_F(DecoderRecovery, ABrokenPictureAsksAtOnceButAskingAgainWaitsAQuarterSecond) {
  script_.plan({{.decoded = DecodeStatus::BadData}, {.decoded = DecodeStatus::ReferenceMissing}});
  const Bytes first = frame(true);
  const Bytes second = frame();
  EXPECT_TRUE(watched_.decode(1, first));
  EXPECT_TRUE(watched_.decode(1, second));
  settle();
  EXPECT_THAT(notices(), ElementsAre("async err=-12909"));

  std::this_thread::sleep_for(250ms);
  script_.plan({{.decoded = DecodeStatus::ReferenceMissing}});
  EXPECT_TRUE(decode());
  settle();
  EXPECT_THAT(notices(), ElementsAre("async err=-12909", "async err=-17694"));
}

TEST_F(DecoderRecovery, ABrokenSessionIsRebuiltOnceThoughTwoFramesSaySoAndItsNoticeIsNotHeldBack) {
  script_.plan({{.decoded = DecodeStatus::BadData},
                {.decoded = DecodeStatus::InvalidSession},
                {.decoded = DecodeStatus::InvalidSession}});
  script_.hold();
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(decode(i == 0));
  script_.letGo();
  settle(2, 2);
  EXPECT_EQ(script_.sessions, 2);
  EXPECT_THAT(notices(), ElementsAre("async err=-12909", "async status=-12903"));

  // The new session takes the next frames.
  EXPECT_TRUE(decode(true));
  settle();
  EXPECT_EQ(script_.sessions, 2);
  EXPECT_EQ(watched_.results().back().succeeded, true);
}

TEST_F(DecoderRecovery, ARefusedSubmissionRebuildsAndRetriesOnlyAKeyframeAndOnlyOnce) {
  EXPECT_TRUE(decode(true));
  settle();

  // A keyframe goes again to the rebuilt session.
  script_.plan({{.submitted = DecodeStatus::InvalidSession}});
  EXPECT_TRUE(decode(true));
  settle();
  EXPECT_EQ(script_.sessions, 2);
  EXPECT_EQ(script_.submissions, 3);

  // A frame that builds on others is not.
  script_.plan({{.submitted = DecodeStatus::Malfunction}});
  EXPECT_FALSE(decode());
  settle();
  EXPECT_EQ(script_.sessions, 3);
  EXPECT_EQ(script_.submissions, 4);

  // Nor is a keyframe a third time.
  script_.plan({{.submitted = DecodeStatus::InvalidSession}, {.submitted = DecodeStatus::InvalidSession}});
  EXPECT_FALSE(decode(true));
  settle();
  EXPECT_EQ(script_.sessions, 5);
  EXPECT_EQ(script_.submissions, 6);
  EXPECT_THAT(notices(), ElementsAre("sync status=-12903", "sync status=-12911", "sync status=-12903",
                                     "sync status=-12903"));
}

}  // namespace
}  // namespace quorvane::engine
