#include "wire/session_crypto.h"

#include <gtest/gtest.h>

#include <thread>

#include "base/text.h"
#include "wire/rfc7748_keys.h"

namespace quorvane::wire {
namespace {

using test::hex;

constexpr uint32_t kToken = 0x01020304;

Bytes seal(SessionCrypto& sender, std::string_view payload = "hello",
           PacketType type = PacketType::InputEvent) {
  DatagramBuffer buffer;
  return toBytes(
      sender.sealPacketNextSeq({.type = type, .timestampUs = 7}, asBytes(payload), buffer).value().bytes);
}

std::optional<std::string> open(SessionCrypto& receiver, Bytes datagram) {
  const auto payload = receiver.openPacket(datagram, PacketHeader::parse(datagram).value());
  return payload ? std::optional(std::string(asText(*payload))) : std::nullopt;
}

/// The expected packets in these tests were made with Node.js's crypto module from the same keys.
struct Sealing : testing::Test {
  void SetUp() override {
    ASSERT_TRUE(host.activate(viewer.publicKeyBase64(), kToken));
    ASSERT_TRUE(viewer.activate(host.publicKeyBase64(), kToken));
  }

  SessionCrypto host{Side::Host, kAlicePrivate};
  SessionCrypto viewer{Side::Viewer, kBobPrivate};
};

TEST_F(Sealing, EachDirectionHasItsOwnKeyAndNonce) {
  const Bytes down = seal(host);
  const Bytes up = seal(viewer);
  EXPECT_EQ(
      down,
      hex("5156020900000001000000000000000000000000000000077b34ba773eb11731f996c23275f9e54666d687fde1"));
  EXPECT_EQ(
      up, hex("5156020900000001000000000000000000000000000000076739a84bf6e73b5a8cc7e4ed8269957dbc400903a2"));
  EXPECT_FALSE(open(host, down));
  EXPECT_EQ(open(viewer, down), "hello");
  EXPECT_EQ(open(host, up), "hello");
}

TEST_F(Sealing, AnEmptyPayloadTakesFortyBytes) {
  Bytes packet = seal(host, "");
  EXPECT_EQ(packet.size(), 40U);
  EXPECT_FALSE(open(viewer, toBytes(ByteView(packet).first(39))));
  EXPECT_EQ(open(viewer, packet), "");
  EXPECT_FALSE(host.sealPacketNextSeq({.type = PacketType::Pong}, {}, ByteSpan(packet).first(39)));
}

TEST_F(Sealing, RefusesReplaysAndPacketsBehindTheWindow) {
  std::vector<Bytes> packets(2049);
  for (Bytes& packet : packets) packet = seal(host);

  EXPECT_TRUE(open(viewer, packets[100]));
  EXPECT_TRUE(open(viewer, packets[2048]));
  EXPECT_FALSE(open(viewer, packets[2048]));
  EXPECT_FALSE(open(viewer, packets[100]));
  EXPECT_FALSE(open(viewer, packets[0])) << "2048 behind";
  EXPECT_TRUE(open(viewer, packets[1])) << "2047 behind";
  EXPECT_FALSE(open(viewer, packets[1]));
}

TEST_F(Sealing, DamageAnywhereIsRefusedAndLeavesTheWindowAlone) {
  const Bytes genuine = seal(host);
  for (size_t i = 3; i < genuine.size(); ++i) {
    Bytes damaged = genuine;
    damaged[i] ^= 0x40;  // In the sequence number, this is a leap far beyond the window.
    EXPECT_FALSE(open(viewer, damaged)) << "byte " << i;
  }
  EXPECT_EQ(open(viewer, genuine), "hello");
}

TEST_F(Sealing, OpensAcrossTheSequenceWrap) {
  const Bytes last =
      hex("51560209ffffffff00000000000000000000000000000007f894a242503d9392d60dded59024f44608b71ceca7");
  const Bytes wrapped =
      hex("515602090000000100000000000000000000000000000007d18ae2a421bce0951e712a637fc7205610841a83d0");
  const Bytes late =
      hex("51560209fffffffe000000000000000000000000000000074ff829f90dbb8881635e0728c23837eb9df4df4c8d");
  EXPECT_EQ(open(viewer, last), "hello");
  EXPECT_FALSE(open(viewer, seal(host))) << "the first packet 1, played again after the wrap";
  EXPECT_EQ(open(viewer, wrapped), "hello");
  EXPECT_EQ(open(viewer, late), "hello");
  EXPECT_FALSE(open(viewer, last));
}

TEST(SendCounter, SkipsZeroAndCarriesIntoTheNonce) {
  for (const bool plainAtTheWrap : {false, true}) {
    SendCounter counter(0xFFFFFFFF);
    EXPECT_EQ(counter.takeSealed(), 0xFFFFFFFFU);
    if (plainAtTheWrap) {
      EXPECT_EQ(counter.takePlain(), 1U);
    }
    EXPECT_EQ(counter.takeSealed(), (uint64_t{1} << 32) + (plainAtTheWrap ? 2 : 1));
  }
}

TEST_F(Sealing, AnUnusableKeyLeavesTheSessionRunning) {
  const Bytes orderEight = hex("e0eb7a7c3b41b8ae1656e3faf19fc46ada098deb9c32b1fd866205165f49b800");
  for (const std::string& key : {std::string(), std::string("not base64!!"), toBase64(Bytes(31, 9)),
                                 toBase64(Bytes(33, 9)), toBase64(Bytes(32, 0)), toBase64(orderEight)}) {
    EXPECT_FALSE(host.activate(key, kToken + 1)) << key;
    EXPECT_EQ(open(viewer, seal(host)), "hello");
  }
}

TEST_F(Sealing, ProbesStayPlainAndShareTheCounter) {
  uint32_t seq = 0;
  for (const PacketType type : {PacketType::Punch, PacketType::PunchAck, PacketType::PathProbe}) {
    const Bytes probe = seal(host, "hi", type);
    EXPECT_EQ(probe, (PacketHeader{.type = type, .seq = ++seq, .timestampUs = 7}.build(asBytes("hi"))));
    EXPECT_EQ(open(viewer, probe), "hi");
  }
  EXPECT_EQ(host.nextPlainSeq(), 4U);
  EXPECT_EQ(PacketHeader::parse(seal(host))->seq, 5U);
}

TEST_F(Sealing, ANewSessionStartsAfresh) {
  const Bytes old = seal(viewer);
  ASSERT_TRUE(open(host, old));
  host.reset();
  EXPECT_FALSE(host.isActive());
  EXPECT_EQ(
      seal(host),
      (PacketHeader{.type = PacketType::InputEvent, .seq = 1, .timestampUs = 7}.build(asBytes("hello"))));

  ASSERT_TRUE(host.activate(viewer.publicKeyBase64(), kToken + 1));
  ASSERT_TRUE(viewer.activate(host.publicKeyBase64(), kToken + 1));
  EXPECT_FALSE(open(host, old));
  EXPECT_EQ(open(host, seal(viewer)), "hello");
}

TEST_F(Sealing, WithoutKeysABodyIsPassedUpUnopened) {
  host.reset();
  const Bytes sealed = seal(viewer, "hello", PacketType::ConfigRequest);
  ASSERT_EQ(sealed.size(), PacketHeader::kSize + 5 + kTagSize);
  EXPECT_EQ(open(host, sealed), std::string(asText(ByteView(sealed).subspan(PacketHeader::kSize))));
}

TEST_F(Sealing, ThreadsNeverShareANonce) {
  std::array<std::vector<Bytes>, 4> sent;
  {
    std::vector<std::jthread> senders;
    for (auto& packets : sent) {
      senders.emplace_back([this, &packets] {
        std::generate_n(std::back_inserter(packets), 500, [this] { return seal(host); });
      });
    }
  }
  for (const auto& packets : sent) {
    for (const Bytes& packet : packets) ASSERT_EQ(open(viewer, packet), "hello");
  }
}

}  // namespace
}  // namespace quorvane::wire
