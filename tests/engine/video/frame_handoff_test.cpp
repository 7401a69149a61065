/*
 * Checks that a late picture from an older submission is turned away, and that the delay from
 * storing a picture to its first pull is measured and smoothed. Times are microseconds passed in
 * by hand, so nothing here waits.
 */
#include "engine/video/frame_handoff.h"

#include <gtest/gtest.h>

namespace quorvane::engine {
namespace {

// The width tells the pictures apart once they are pulled.
platform::ImageRef picture(int width) {
  auto image = std::make_shared<platform::DecodedImage>();
  image->size = {width, 1};
  return image;
}

TEST(FrameHandoff, AnOlderPictureNeverReplacesANewerOne) {
  FrameHandoff handoff;
  EXPECT_TRUE(handoff.store(picture(2), /*submission=*/2, 1000).kept);
  // The first submission's picture comes back last.
  EXPECT_FALSE(handoff.store(picture(1), 1, 1100).kept);
  EXPECT_EQ(handoff.pull(1200)->size.width, 2);
  EXPECT_TRUE(handoff.store(picture(3), 3, 1300).kept);
  EXPECT_EQ(handoff.pull(1400)->size.width, 3);
}

TEST(FrameHandoff, MeasuresTheFirstPullOfEachPicture) {
  FrameHandoff handoff;
  EXPECT_FALSE(handoff.store(picture(1), 1, 1'000).hasMeasuredPresent);
  EXPECT_TRUE(handoff.pull(11'000));  // 10 ms
  EXPECT_TRUE(handoff.pull(50'000));  // the same picture again: no sample
  FrameHandoff::Stored stored = handoff.store(picture(2), 2, 60'000);
  EXPECT_DOUBLE_EQ(stored.presentMs, 10);
  EXPECT_TRUE(handoff.pull(80'000));  // 20 ms
  stored = handoff.store(picture(3), 3, 100'000);
  // 0.7 * 10 + 0.3 * 20 = 13, where a plain mean would be 15.
  EXPECT_DOUBLE_EQ(stored.presentMs, 13);
  EXPECT_TRUE(handoff.pull(400'000));  // 300 ms: no sample, but presented
  EXPECT_TRUE(handoff.pull(400'001));
  EXPECT_DOUBLE_EQ(handoff.store(picture(4), 4, 500'000).presentMs, 13);

  handoff.forgetMeasurements();
  // Picture 4 is still there to pull, but this first pull, 10 ms after its store, adds no sample.
  EXPECT_EQ(handoff.pull(510'000)->size.width, 4);
  EXPECT_FALSE(handoff.store(picture(5), 5, 520'000).hasMeasuredPresent);
  handoff.clear();
  EXPECT_FALSE(handoff.pull(530'000));
}

}  // namespace
}  // namespace quorvane::engine
