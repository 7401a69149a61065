#include "app/models/video_viewport.h"

#include <gtest/gtest.h>

namespace quorvane::app {
namespace {

TEST(VideoViewport, LetterboxesAWideVideo) {
  VideoViewport viewport;
  viewport.updateLayout(1920, 1080, 1000, 1000);
  EXPECT_DOUBLE_EQ(viewport.fitWidth(), 1000);
  EXPECT_DOUBLE_EQ(viewport.fitHeight(), 562.5);
  EXPECT_DOUBLE_EQ(viewport.baseOffsetY(), 218.75);
  EXPECT_EQ(viewport.screenToNormalized({500, 500}), QPointF(0.5, 0.5));
  EXPECT_EQ(viewport.screenToNormalized({10, 100}), QPointF(0.01, 0.0));

  viewport.updateLayout(1920, 1080, 1000, 0);
  EXPECT_EQ(viewport.screenToNormalized({500, 500}), QPointF(0.5, 0.5))
      << "a view of no height changes nothing";
}

TEST(VideoViewport, PillarboxesATallVideo) {
  VideoViewport viewport;
  viewport.updateLayout(1080, 1920, 1600, 900);
  EXPECT_DOUBLE_EQ(viewport.fitWidth(), 506.25);
  EXPECT_DOUBLE_EQ(viewport.baseOffsetX(), 546.875);
  EXPECT_EQ(viewport.screenToNormalized({100, 450}).x(), 0.0);
  EXPECT_EQ(viewport.screenToNormalized({546.875 + 506.25, 0}).x(), 1.0) << "the right edge";
  EXPECT_EQ(viewport.screenToNormalized({1590, 0}).x(), 1.0);
}

TEST(VideoViewport, NeverFitsBelowOnePixel) {
  VideoViewport viewport;
  EXPECT_EQ(viewport.videoRect(), QRectF(0, 0, 1, 1)) << "before any layout";
  viewport.updateLayout(100000, 10, 100, 100);
  EXPECT_DOUBLE_EQ(viewport.fitHeight(), 1.0);
  EXPECT_DOUBLE_EQ(viewport.fitWidth(), 100.0);
}

}  // namespace
}  // namespace quorvane::app
