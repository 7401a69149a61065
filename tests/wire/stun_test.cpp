#include "wire/stun.h"

#include <gtest/gtest.h>

#include "base/text.h"
#include "support/hex.h"

namespace quorvane::wire {
namespace {

using test::hex;

// The transaction and the two XOR-mapped addresses are RFC 5769's sample responses.
constexpr StunTransactionId kTx = {0xb7, 0xe7, 0xa7, 0x01, 0xbc, 0x34, 0xd6, 0x86, 0xfa, 0x87, 0xdf, 0xae};
const std::string kXorV4 = "0020 0008 0001 a147 e112a643";
const std::string kXorV6 = "0020 0014 0002 a147 0113a9faa5d3f179bc25f4b5bed2b9d9";
const std::string kSoftware = "8022 000b 7465737420766563746f7220";
const std::string kPlainA = "0001 0008 0001 0050 0a000001";
const std::string kPlainB = "0001 0008 0001 0051 0a000002";

Bytes response(const std::string& attributes, std::optional<uint16_t> declaredLength = {}) {
  const Bytes body = hex(attributes);
  Bytes head(20);
  ByteWriter(head).u16(0x0101).u16(declaredLength.value_or(body.size())).u32(0x2112A442).bytes(kTx);
  return joined(head, body);
}

std::string describe(const std::optional<CandidateEndpoint>& found) {
  return found ? concat(found->ip, " ", found->port, " ", found->kind, found->v6 ? " v6" : "") : "";
}

TEST(Stun, EachPeerPicksItsAddress) {
  const struct {
    Bytes datagram;
    const char* viewer;
    const char* host;
  } cases[] = {
      {response(kSoftware + kXorV4), "192.0.2.1 32853 stun", "192.0.2.1 32853 srflx"},
      {response(kXorV6), "2001:db8:1234:5678:11:2233:4455:6677 32853 stun v6", ""},
      {response(kPlainA + kXorV4 + kPlainB), "192.0.2.1 32853 stun", "10.0.0.1 80 srflx"},
      {response(kPlainA + kPlainB), "10.0.0.2 81 stun", "10.0.0.1 80 srflx"},
      {response(kPlainA + "0020 0008 0001", 400), "10.0.0.1 80 stun", "10.0.0.1 80 srflx"},
      {response(kSoftware + kXorV4, 16), "", ""},
      {response("0020 0008 0002 a147 e112a643 0020 0008 0003 a147 e112a643 0001 0004 0001 0050"), "", ""},
  };
  for (const auto& [datagram, viewer, host] : cases) {
    EXPECT_EQ(describe(parseStunResponse(datagram, kTx)), viewer) << toHex(datagram);
    EXPECT_EQ(describe(parseStunResponseIpv4(datagram, kTx)), host) << toHex(datagram);
  }
}

TEST(Stun, IgnoresOtherTypesCookiesAndTransactions) {
  for (const size_t index : {0, 1, 4, 8, 19}) {
    Bytes datagram = response(kXorV4);
    datagram[index] ^= 0x10;
    EXPECT_FALSE(parseStunResponse(datagram, kTx)) << "byte " << index;
  }
}

TEST(Stun, RequestsAreFreshAndAnswered) {
  const StunRequest request = buildStunRequest();
  EXPECT_EQ(toBytes(request.bytes), joined(hex("0001 0000 2112a442"), request.txId));
  EXPECT_NE(request.txId, buildStunRequest().txId);
  EXPECT_EQ(parseStunRequest(request.bytes), request.txId);
  EXPECT_FALSE(parseStunRequest(ByteView(request.bytes).first(19)));
  EXPECT_FALSE(parseStunRequest(response(kXorV4)));

  EXPECT_EQ(buildStunResponse(kTx, hex("c0000201"), 32853), response(kXorV4));
  EXPECT_EQ(buildStunResponse(kTx, hex("20010db8123456780011223344556677"), 32853), response(kXorV6));
}

TEST(Candidates, ClassifiesAddressesAndNats) {
  for (const char* ip : {"10.1.2.3", "192.168.0.1", "172.16.0.1", "172.31.255.255"})
    EXPECT_TRUE(isPrivateIpv4(ip)) << ip;
  for (const char* ip : {"172.15.0.1", "172.32.0.1", "172.abc.0.1", "172.", "100.1.1.1"})
    EXPECT_FALSE(isPrivateIpv4(ip)) << ip;
  EXPECT_TRUE(isRandomSymmetricNat("Symmetric", 0));
  EXPECT_TRUE(isRandomSymmetricNat("symmetric-random", 2));
  EXPECT_FALSE(isRandomSymmetricNat("symmetric", 3));
  EXPECT_FALSE(isRandomSymmetricNat("cone", 0));
}

}  // namespace
}  // namespace quorvane::wire
