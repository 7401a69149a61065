#include "platform/udp_socket.h"

#include <gtest/gtest.h>

#include "platform/name_lookup.h"
#include "support/eventually.h"

namespace quorvane::platform {
namespace {

SocketAddress loopback(uint16_t port) {
  return *SocketAddress::parse("127.0.0.1", port);
}

TEST(SocketAddress, OnePeerHasOneValueHoweverItIsWritten) {
  EXPECT_EQ(SocketAddress::parse("::FFFF:10.0.0.5", 7), SocketAddress::parse("10.0.0.5", 7));
  EXPECT_EQ(SocketAddress::parse("::ffff:10.0.0.5", 7)->toString(), "10.0.0.5:7");
  EXPECT_EQ(SocketAddress::parse("2001:DB8:0::1", 7)->toString(), "[2001:db8::1]:7");
  for (const char* text : {"", "localhost", "10.0.0", "10.0.0.256"})
    EXPECT_FALSE(SocketAddress::parse(text, 7)) << text;
}

TEST(SocketAddress, ResolvesNamesAndPrefersIpv4) {
  EXPECT_EQ(SocketAddress::resolve("localhost", 7), loopback(7));
  EXPECT_EQ(NameLookup("localhost", 7).wait(monotonicNow() + test::kPatience),
            SocketAddress::resolveAll("localhost", 7));
}

TEST(UdpSocket, TriesAgainOnlyWhileTheBuffersAreFull) {
  using enum SendResult;
  const struct {
    std::vector<SendResult> results;
    SendResult outcome;
    size_t pauses;
  } cases[] = {
      {{kSent}, kSent, 0},
      {{kBuffersFull, kBuffersFull, kSent}, kSent, 2},
      {{kBuffersFull, kFailed}, kFailed, 1},
      {std::vector(7, kBuffersFull), kBuffersFull, 6},
  };
  for (const auto& [results, outcome, pauses] : cases) {
    size_t attempts = 0;
    std::vector<Micros> waited;
    EXPECT_EQ(
        sendPatiently([&] { return results.at(attempts++); }, [&](Micros wait) { waited.push_back(wait); }),
        outcome);
    EXPECT_EQ(attempts, std::min<size_t>(results.size(), 6));
    EXPECT_EQ(waited, std::vector(kFullBufferPauses.begin(), kFullBufferPauses.begin() + pauses));
  }
}

TEST(UdpSocket, CarriesDatagramsAndCutsThoseThatDoNotFit) {
  const auto sender = UdpSocket::open();
  const auto receiver = UdpSocket::open();
  std::array<uint8_t, 4> buffer;
  EXPECT_FALSE(receiver->receive(buffer, 1ms));

  ASSERT_EQ(sender->send(asBytes("abcdef"), loopback(receiver->localPort())), SendResult::kSent);
  const auto datagram = receiver->receive(buffer, test::kPatience);
  ASSERT_TRUE(datagram);
  EXPECT_EQ(asText(datagram->bytes), "abcd");
  EXPECT_EQ(datagram->from, loopback(sender->localPort()));
}

TEST(UdpSocket, APortInUseCannotBeOpened) {
  const auto first = UdpSocket::open();
  EXPECT_FALSE(UdpSocket::open(first->localPort()));
}

TEST(UdpSocket, AnotherThreadEndsAWait) {
  const auto socket = UdpSocket::open();
  const std::jthread waker([&] { socket->wake(); });
  std::array<uint8_t, 4> buffer;
  EXPECT_FALSE(socket->receive(buffer, 1h));
}

}  // namespace
}  // namespace quorvane::platform
