#include "engine/desktop/wake_on_lan.h"

#include <gtest/gtest.h>

namespace quorvane::engine::desktop {
namespace {

TEST(WakeOnLan, ReadsTheAddressWhateverItsSeparators) {
  // Written out by hand: six 0xFF, then the address sixteen times.
  MagicPacket expected;
  expected.fill(0xFF);
  const uint8_t address[] = {0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E};
  for (size_t i = 6; i < expected.size(); ++i) expected[i] = address[(i - 6) % 6];

  for (const char* written :
       {"00:1A:2B:3C:4D:5E", "00-1a-2b-3c-4d-5e", "001A.2B3C.4D5E", "001a2b3c4d5e", " 00 1A 2B 3C 4D 5E "}) {
    const auto packet = magicPacket(written);
    ASSERT_TRUE(packet.has_value()) << written;
    EXPECT_EQ(*packet, expected) << written;
  }
  for (const char* wrong : {"", "00:1A:2B:3C:4D", "00:1A:2B:3C:4D:5E:F", "00:1A:2B:3C:4D:5E:6F", "zz:zz"}) {
    EXPECT_FALSE(magicPacket(wrong).has_value()) << wrong;
  }
  EXPECT_FALSE(sendWakePacket("00:1A:2B:3C:4D"));
}

}  // namespace
}  // namespace quorvane::engine::desktop
