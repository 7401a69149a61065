#include <gmock/gmock.h>

#include "host/signaling/peer_offer.h"
#include "simulated_host.h"
#include "wire/relay_register.h"

namespace quorvane::test {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;
using testing::SizeIs;
using wire::ControlCommandCode;
using enum wire::PacketType;

struct Admission : testing::Test {
  /// Where the next frame goes.
  platform::SocketAddress streamAddress() {
    host.sent.clear();
    host.captureFrame();
    return viewer.take(VideoFragment).at(0).to;
  }

  SimulatedHost host;
  SimulatedViewer viewer{host, {}};
};

TEST_F(Admission, PunchesEveryRoundAndBringsInTheRelayLate) {
  const Instant start = host.now();
  host.runFor(10s);

  std::vector<int64_t> relayRounds;
  for (const SentDatagram& datagram : host.sent) {
    if (wire::RelayRegister::parse(datagram.bytes)) relayRounds.push_back((datagram.at - start) / 160ms);
  }
  EXPECT_THAT(relayRounds, ElementsAre(9, 12, 15, 18, 21));
  EXPECT_THAT(viewer.take(Punch), SizeIs(24 + 5));
}

TEST_F(Admission, AnExpiredTokenGetsNoAnswer) {
  host.runFor(301s);
  viewer.sendPlain(Punch, kLan);
  EXPECT_THAT(viewer.take(PunchAck), IsEmpty());
}

TEST_F(Admission, ATokenIsSpentWithItsSessionEvenWhenOfferedAgain) {
  viewer.sendPlain(Punch, kLan);
  EXPECT_THAT(viewer.take(PunchAck), SizeIs(1));
  viewer.command(ControlCommandCode::GracefulDisconnect);

  viewer.sendPlain(Punch, kLan);
  viewer.offer();
  viewer.sendPlain(Punch, kLan);
  EXPECT_THAT(viewer.take(PunchAck), IsEmpty());
}

TEST_F(Admission, TheRunningSessionOutlivesItsTokensLifetime) {
  viewer.connect();
  for (int i = 0; i < 40; ++i) {
    host.runFor(10s);
    viewer.send(KeepAlive);
  }
  viewer.config.fps = 30;
  viewer.requestStream();
  EXPECT_THAT(viewer.take(ConfigAck), SizeIs(1));
}

TEST_F(Admission, AViewerWithoutAUsableKeyLeavesTheRunningSessionAlone) {
  viewer.connect();
  host.dispatcher().onPairing({{987'654'321, "no key", {}, false}, {}, {}}, host.now());
  host.receive(wire::PacketHeader{.type = Punch, .frameId = 987'654'321}.build(), kStranger);

  EXPECT_THAT(host.sent, IsEmpty());
  EXPECT_EQ(streamAddress(), kLan);
  EXPECT_TRUE(host.hasLogged("missing or invalid E2EE pubkey"));
  EXPECT_FALSE(host.hasLogged("987654321") || host.hasLogged("123456789"));
}

TEST_F(Admission, JunkReplayedUnsealedAndForgedPacketsChangeNothing) {
  viewer.connect();
  const Bytes hello = viewer.seal(SessionHello);
  host.receive(hello, kLan);
  host.sent.clear();

  viewer.sendPlain(PunchAck, kStranger);
  host.receive(hello, kStranger);
  host.receive(Bytes(100, 0x5A), kStranger);
  host.receive(wire::PacketHeader{.type = ControlCommand, .seq = 99}.build(Bytes{1, 0, 0, 0}), kStranger);

  EXPECT_THAT(host.sent, IsEmpty());
  EXPECT_EQ(streamAddress(), kLan);
}

TEST_F(Admission, TheStreamFollowsTheViewerFromTheRelayToADirectPath) {
  viewer.address = kRelay;
  viewer.connect();
  const Bytes straggler = viewer.seal(KeepAlive);

  viewer.sendPlain(PunchAck, kWan);
  EXPECT_EQ(streamAddress(), kRelay);
  host.receive(viewer.seal(KeepAlive), kWan);
  EXPECT_EQ(streamAddress(), kWan);

  viewer.sendPlain(PunchAck, kRelay);
  host.receive(straggler, kRelay);
  EXPECT_EQ(streamAddress(), kWan);
}

TEST_F(Admission, APacketCapturedOnTheWayHoldsTheStreamOnlyUntilTheViewersNext) {
  viewer.address = kWan;
  viewer.connect();
  const Bytes captured = viewer.seal(KeepAlive);

  viewer.sendPlain(PunchAck, kStranger);
  host.receive(captured, kStranger);
  EXPECT_EQ(streamAddress(), kStranger);
  viewer.send(KeepAlive);
  EXPECT_EQ(streamAddress(), kWan);
}

TEST_F(Admission, AViewerThatTakesOverInheritsNothingAndLocksNothing) {
  viewer.connect();
  viewer.pressKey();
  viewer.command(ControlCommandCode::LockScreen, 1);
  viewer.command(ControlCommandCode::VideoPause, 1);
  viewer.sendClipboardChunk(0, "first", 5, true);
  ASSERT_THAT(host.input.heldKeys, SizeIs(1));

  SimulatedViewer next(host, {.token = 2, .address = kWan});
  next.connect();
  next.sendClipboardChunk(0, "second", 6, true);
  viewer.sendPlain(Punch, kLan);
  host.captureFrame();

  EXPECT_THAT(host.input.heldKeys, IsEmpty());
  EXPECT_THAT(next.take(VideoFragment), SizeIs(1));
  EXPECT_THAT(host.clipboard.texts, ElementsAre("first", "second"));
  EXPECT_EQ(host.screenLocks, 0);
}

TEST_F(Admission, WithoutKeysItAnswersSealedLookingPacketsOnceASecond) {
  host.receive(wire::PacketHeader{.type = InputEvent}.build(Bytes(27)), kLan);
  EXPECT_THAT(host.sent, IsEmpty());

  viewer.pressKey();
  viewer.send(KeepAlive);
  ASSERT_THAT(host.sent, SizeIs(1));
  EXPECT_THAT(ByteView(host.sent[0].bytes).subspan(24), ElementsAre(1, 0xEE, 0xE2, 0xEE, 0, 0, 0, 0));

  host.runFor(1s);
  host.sent.clear();
  viewer.send(KeepAlive);
  EXPECT_THAT(host.sent, SizeIs(1));
}

TEST_F(Admission, EchoesPathProbesWithTheTokenOrFromTheViewersIp) {
  viewer.connect();
  const Bytes wrongToken = wire::PacketHeader{.type = PathProbe, .frameId = 7, .timestampUs = 555}.build();
  host.receive(wrongToken, kStranger);
  host.receive(wrongToken, kLan.withPort(6000));
  viewer.sendPlain(PathProbe, kWan);

  const auto echoes = viewer.take(PathProbe);
  ASSERT_THAT(echoes, SizeIs(2));
  EXPECT_EQ(echoes[0].to, kLan.withPort(6000));
  EXPECT_EQ(echoes[0].header.timestampUs, 555U);
  EXPECT_EQ(echoes[1].to, kWan);
}

TEST_F(Admission, AReprobeTriesEveryRouteAndBringsAKeyframe) {
  viewer.connect();
  host.dispatcher().triggerActiveRouteReprobe(host.now());
  EXPECT_THAT(viewer.take(PathProbe), SizeIs(3));
  EXPECT_THAT(viewer.take(Punch), SizeIs(2));
  EXPECT_TRUE(host.encoder.keyframeDue);
}

TEST(Pairing, TheSignallingHostStandsInForAMissingOrFakeRelayAddress) {
  const auto relayFor = [](std::string hint, uint16_t port) {
    host::PeerOffer offer;
    offer.relayIpHint = std::move(hint);
    offer.relayPort = port;
    return host::resolvePairing(offer, "ws://203.0.113.7:80/ws", [](auto, auto) {}).relay;
  };
  EXPECT_EQ(relayFor("198.51.100.1", 5000), kRelay);
  EXPECT_EQ(relayFor("", 5000), kWan);
  EXPECT_EQ(relayFor("198.19.0.4", 5000), kWan);
  EXPECT_EQ(relayFor("198.51.100.1", 0), std::nullopt);
}

}  // namespace
}  // namespace quorvane::test
