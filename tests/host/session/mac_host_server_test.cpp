#include "host/session/mac_host_server.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>

#include "host/signaling/peer_offer.h"
#include "platform/udp_socket.h"
#include "support/eventually.h"
#include "wire/session_crypto.h"
#include "wire/stream_config.h"
#include "wire/stun.h"

namespace quorvane::test {
namespace {

using enum wire::PacketType;

/// The real server on a real socket, on a machine without a desktop.
struct HeadlessServer : testing::Test {
  static void SetUpTestSuite() { unsetenv("DISPLAY"); }
  ~HeadlessServer() override { server.stop(); }

  std::optional<ByteView> await(wire::PacketType type) {
    while (const auto datagram = viewerSocket.receive(buffer, kPatience)) {
      const auto header = wire::PacketHeader::parse(datagram->bytes);
      if (header && header->type == type) return viewer.openPacket(datagram->bytes, *header);
    }
    return std::nullopt;
  }

  void send(ByteView datagram) const {
    viewerSocket.send(datagram, platform::SocketAddress::parse("127.0.0.1", hostSocket.localPort()).value());
  }

  platform::UdpSocket hostSocket = platform::UdpSocket::open().value();
  platform::UdpSocket viewerSocket = platform::UdpSocket::open().value();
  wire::AppleSessionCrypto viewer;
  wire::DatagramBuffer buffer{};
  std::atomic<int> stunResponses = 0;
  host::MacHostServer server{hostSocket,
                             {.signalingUrl = {}, .onStunResponse = [this](ByteView) { ++stunResponses; }},
                             [](auto, auto) {}};
  std::jthread loop{[this] { server.run(); }};
};

TEST_F(HeadlessServer, PairsAndThenSaysWhichPermissionsAreMissing) {
  host::PeerOffer offer;
  offer.token = 77;
  offer.peerPub = viewer.publicKeyBase64();
  offer.peers = {{.ip = "127.0.0.1", .port = viewerSocket.localPort(), .kind = "lan"}};
  server.authorizeAndPunchPeerPair(offer);
  ASSERT_TRUE(viewer.activate(server.publicKeyBase64(), offer.token));

  ASSERT_TRUE(await(Punch));
  send(wire::PacketHeader{.type = PunchAck, .frameId = offer.token}.build());
  send(
      viewer.sealPacketNextSeq({.type = ConfigRequest}, wire::StreamConfigData().serialize(), buffer)->bytes);

  const auto ack = wire::StreamConfigData::parse(await(ConfigAck).value()).value();
  EXPECT_EQ(ack.flags, 0x04);
  EXPECT_EQ(ack.reserved, 7);
}

TEST_F(HeadlessServer, HandsOnStunAnswers) {
  send(wire::buildStunResponse(wire::buildStunRequest().txId, Bytes{203, 0, 113, 7}, 5000));
  EXPECT_TRUE(eventually([&] { return stunResponses == 1; }));
}

}  // namespace
}  // namespace quorvane::test
