#include "host/rate/pacer.h"

#include <gtest/gtest.h>

namespace quorvane::host {
namespace {

constexpr Instant kStart{100s};
constexpr Instant kFarDeadline = kStart + 1h;
constexpr size_t kDatagram = 1176;

TEST(Pacer, SpacesDatagramsALittleAboveTheTargetRate) {
  const struct {
    Kbps target;
    bool isRelay;
    Micros spacing;
  } cases[] = {{4'000_kbps, false, 1881us}, {4'000_kbps, true, 2177us}, {0_kbps, false, 5017us}};
  for (const auto& [target, isRelay, spacing] : cases) {
    Pacer pacer;
    EXPECT_EQ(pacer.waitBeforeSend(kStart, kFarDeadline), 0us);
    pacer.onSend(kDatagram, target, isRelay, kStart);
    EXPECT_EQ(pacer.waitBeforeSend(kStart, kFarDeadline), spacing);

    // A quiet second earns no burst.
    pacer.onSend(kDatagram, target, isRelay, kStart + 1s);
    EXPECT_EQ(pacer.waitBeforeSend(kStart + 1s, kFarDeadline), spacing);
  }
}

TEST(Pacer, GathersWaitsThatAreTooShortToSleep) {
  Pacer pacer;
  pacer.onSend(kDatagram, 80'000_kbps, false, kStart);
  EXPECT_EQ(pacer.waitBeforeSend(kStart, kFarDeadline), 0us);
  pacer.onSend(kDatagram, 80'000_kbps, false, kStart);
  EXPECT_EQ(pacer.waitBeforeSend(kStart, kFarDeadline), 188us);
}

TEST(Pacer, NeverWaitsLongOrPastTheDeadline) {
  Pacer pacer;
  for (int i = 0; i < 10; ++i) pacer.onSend(kDatagram, 1'500_kbps, false, kStart);
  EXPECT_EQ(pacer.waitBeforeSend(kStart, kFarDeadline), 20ms);
  EXPECT_EQ(pacer.waitBeforeSend(kStart, kStart + 3ms), 3ms);
  EXPECT_EQ(pacer.waitBeforeSend(kStart, kStart - 3ms), 0us);
}

}  // namespace
}  // namespace quorvane::host
