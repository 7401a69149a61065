/*
 * Checks which pictures a pipelined encoder passes on, which it drops, and how it behaves on stop
 * and destruction. Behind it sits a fake encoder that writes its calls as text into a journal, and
 * the tests compare that text in order. Holding the journal blocks the fake inside an encode, so a
 * test can pile up pictures behind a busy encoder. Tests first wait until an encode has begun,
 * since a picture still waiting could be replaced by the next one.
 */
#include "host/media/pipelined_encoder.h"

#include <gmock/gmock.h>

#include <condition_variable>
#include <mutex>
#include <thread>

#include "base/text.h"

namespace quorvane::host {
namespace {

using platform::Picture;
using testing::ElementsAre;

/// What the encoder behind the pipeline was asked to do. While it is held, an encode waits.
class Journal {
 public:
  void write(std::string line, bool isEncode = false) {
    std::unique_lock lock(mutex_);
    // The line goes in before the wait, so a held encode already shows in lines() and counts for
    // awaitEncodes().
    lines_.push_back(std::move(line));
    if (!isEncode) return;
    ++encodes_;
    // Holding and counting share one condition variable, so notify_all is needed: waiters have
    // different predicates.
    changed_.notify_all();
    changed_.wait(lock, [&] { return !held_; });
  }
  void hold(bool held) {
    const std::lock_guard lock(mutex_);
    held_ = held;
    changed_.notify_all();
  }
  /// Until `count` encodes have begun.
  void awaitEncodes(int count) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return encodes_ >= count; });
  }
  std::vector<std::string> lines() {
    const std::lock_guard lock(mutex_);
    return lines_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool held_ = false;
  int encodes_ = 0;
  std::vector<std::string> lines_;
};

class Recorder final : public VideoEncoder {
 public:
  explicit Recorder(Journal& journal) : journal_(journal) {}

  std::optional<EncoderInfo> start(const EncoderRequest&, OnEncoded) override {
    journal_.write("start");
    return EncoderInfo{1, false};
  }
  void stop() override { journal_.write("stop"); }
  void encode(platform::SharedPicture picture, Instant captured, bool isRefinement) override {
    // The int makes the shade print as a number, as in "encode 5 refined at 5".
    journal_.write(concat("encode ", int{picture->plane(0)[0]}, isRefinement ? " refined" : "", " at ",
                          (captured - Instant()).count()),
                   true);
  }
  void forceKeyframe() override { journal_.write("keyframe"); }
  void updateBitrate(Kbps) override {}

 private:
  Journal& journal_;
};

platform::SharedPicture pictureOf(uint8_t shade) {
  auto picture = std::make_shared<Picture>(platform::Size{16, 16}, platform::PixelFormat::Sdr8);
  picture->plane(0)[0] = shade;
  return picture;
}

class Pipeline : public testing::Test {
 protected:
  /// The picture given, to see when the pipeline has let go of it.
  std::weak_ptr<const Picture> encode(uint8_t shade, bool isRefinement = false) {
    platform::SharedPicture picture = pictureOf(shade);
    // Only a weak reference stays here, so expired() turns true once the pipeline and the encoder
    // have both dropped the picture.
    std::weak_ptr<const Picture> given = picture;
    encoder_->encode(std::move(picture), Instant(std::chrono::microseconds(shade)), isRefinement);
    return given;
  }

  // Declared before the encoder so that it is destroyed after it, as the Recorder keeps a
  // reference to it. The optional lets a test end the pipeline early with reset().
  Journal journal_;
  std::optional<PipelinedEncoder> encoder_{std::in_place, std::make_unique<Recorder>(journal_)};
};

TEST_F(Pipeline, ABusyEncoderGetsTheNewestPictureAndNeverAnOlderOneAfterIt) {
  journal_.hold(true);
  const auto first = encode(1);
  journal_.awaitEncodes(1);
  // The capture thread goes on while the encoder is busy: it would hang here otherwise.
  const auto second = encode(2);
  encode(3, true);
  encode(4);
  // A picture that was passed over goes back to its capture at once, for the next to be made in.
  EXPECT_TRUE(second.expired());
  // The first picture is still in use by the encode that the journal is holding.
  EXPECT_FALSE(first.expired());
  journal_.hold(false);
  // Picture 4 must be in hand before 5 is given, or 5 would replace it.
  journal_.awaitEncodes(2);
  const auto last = encode(5, true);
  journal_.awaitEncodes(3);
  // An encode is counted when it begins, so the last picture may still be in use until the stop.
  encoder_->stop();
  EXPECT_TRUE(first.expired() && last.expired());
  EXPECT_THAT(journal_.lines(),
              ElementsAre("encode 1 at 1", "encode 4 at 4", "encode 5 refined at 5", "stop"));
}

TEST_F(Pipeline, StopAndStartFinishTheWaitingPictureFirstWhileKeyframesGoStraightThrough) {
  journal_.hold(true);
  encode(1);
  journal_.awaitEncodes(1);
  encode(2);
  encoder_->forceKeyframe();
  // stop() has to wait for the held encode, so it runs on its own thread while this one releases
  // the journal.
  std::jthread stopping([&] {
    encoder_->stop();
    static_cast<void>(encoder_->start({}, {}));
  });
  journal_.hold(false);
  stopping.join();
  EXPECT_THAT(journal_.lines(), ElementsAre("encode 1 at 1", "keyframe", "encode 2 at 2", "stop", "start"));
}

TEST_F(Pipeline, EndsOnceThePictureInHandIsEncodedAndNeverAfter) {
  journal_.hold(true);
  encode(1);
  journal_.awaitEncodes(1);
  encode(2);
  std::jthread ending([&] { encoder_.reset(); });
  // Gives reset() time to begin while picture 1 is held. Released too early, the thread could take
  // picture 2 first. Unlike stop(), destruction drops the waiting picture.
  std::this_thread::sleep_for(50ms);
  journal_.hold(false);
  ending.join();
  EXPECT_THAT(journal_.lines(), ElementsAre("encode 1 at 1"));
}

TEST_F(Pipeline, AnExpectedPictureIsEncodedAndAnExpectationThatLastsDoesNotHoldUpTheEnd) {
  const auto expectPicture = [&] {
    encoder_->expectPicture(monotonicNow(), monotonicNow() + 1h);
    std::this_thread::sleep_for(20ms);  // For the thread to be polling.
  };
  expectPicture();
  encode(1);
  journal_.awaitEncodes(1);
  expectPicture();
  // Must return although the expectation has an hour left to run.
  encoder_.reset();
  EXPECT_THAT(journal_.lines(), ElementsAre("encode 1 at 1"));
}

}  // namespace
}  // namespace quorvane::host
