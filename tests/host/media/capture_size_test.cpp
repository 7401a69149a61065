#include "host/media/capture_size.h"

#include <gtest/gtest.h>

namespace quorvane::host {
namespace {

using platform::Size;

TEST(CaptureSize, FitsTheDisplayIntoTheRequest) {
  const struct {
    Size backing;
    CaptureRequest request;
    Size expected;
  } cases[] = {
      {{2880, 1800}, {.width = 1920, .height = 1080}, {1728, 1080}},
      {{1365, 767}, {.width = 1920, .height = 1080}, {1364, 766}},
      {{1920, 1080}, {.width = 320, .height = 200}, {640, 360}},
      {{1920, 1080}, {.width = 0, .height = 0}, {640, 360}},
      {{1080, 1920}, {.width = 2560, .height = 1440}, {810, 1440}},
      {{3840, 2160}, {.width = 3840, .height = 2160}, {3840, 2160}},
      {{5120, 2880}, {.width = 5120, .height = 2880}, {2560, 1440}},
      {{5120, 2880}, {.width = 5120, .height = 2880, .isLan = true}, {3840, 2160}},
      {{5120, 2880},
       {.width = 5120, .height = 2880, .isLan = true, .allowNativeUltraRes = true},
       {5120, 2880}},
  };
  for (const auto& [backing, request, expected] : cases) {
    const Size size = fitCapture(cappedBounds(request, backing), backing);
    EXPECT_EQ(size, expected) << backing.width << " in " << request.width << " gave " << size.width << "x"
                              << size.height;
  }
}

}  // namespace
}  // namespace quorvane::host
