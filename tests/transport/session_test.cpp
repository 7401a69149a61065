#include "transport/session.h"

#include <nlohmann/json.hpp>

#include "transport/connect/recorded_link.h"
#include "transport/network_watch.h"

namespace quorvane::transport {
namespace {

using namespace testing;
using enum wire::PacketType;
using nlohmann::json;

const Bytes kResetNotice =
    wire::PacketHeader{.type = ControlCommand}.build(wire::SessionReset::kPayload.serialize());
const Bytes kJunk = wire::PacketHeader{.type = VideoFragment, .seq = 900}.build(Bytes(40));

/// A session in simulated time, whose host the test plays.
struct Running : RecordedLink, FrameSink {
  enum Mode { Paired, PairedWithoutRelay, Lan };

  explicit Running(const platform::SocketAddress& host, Mode mode = Paired) {
    if (mode == Lan) {
      routes = {};
    } else {
      pair();
    }
    if (mode == PairedWithoutRelay) routes.relay.reset();
    link.setPath(routes.pathFrom(host));
    session.emplace(
        Session::Setup{.routes = routes, .times = {.sessionStart = now}}, link, controls, *this,
        Session::Outputs{.log = [](auto, auto) {},
                         .status = [this](const SessionStatus& status) { stats = status.toMap(0); },
                         .dataStream = [this](ByteView) { ++dataPackets; }},
        now);
  }

  void submit(DecodableFrame) override {}
  int pendingDecodeCount() const override { return 0; }

  void hear(Bytes datagram, const platform::SocketAddress& from, int times = 1) {
    for (int pass = 0; pass < times; ++pass) {
      session->beginPass(now);
      Bytes copy = datagram;
      session->onDatagram(copy, from, now);
      session->endPass(now);
    }
  }
  void hearPong(Micros rtt = 30ms) {
    hear(sealedBy(hostKeys, {.type = Pong, .timestampUs = toTimestampUs(now - rtt)}), link.path().address);
  }
  void idleFor(Micros length) {
    for (const Instant end = now + length; now < end; now += 25ms) hear({}, {});
  }
  wire::StreamConfigData lastRequest() {
    Bytes datagram = sentOf(ConfigRequest).back().bytes;
    const auto payload = hostKeys.openPacket(datagram, wire::PacketHeader::parse(datagram).value());
    return wire::StreamConfigData::parse(payload.value()).value();
  }

  SessionControls controls{{}};
  json stats;
  int dataPackets = 0;
  std::optional<Session> session;
};

TEST(Session, StartsLightOnTheRelayAndMovesToADirectPathThatOpensLater) {
  Running run(kRelay);
  EXPECT_THAT(run.destinationsOf(SessionHello), ElementsAre(kRelay));
  EXPECT_EQ(run.lastRequest(),
            (wire::StreamConfigData{
                .width = 1280, .height = 720, .fps = 45, .bitrateKbps = 4500_kbps, .sessionToken = kToken}));
  for (int beat = 0; beat < 11; ++beat) {
    run.hearPong();
    run.idleFor(500ms);
  }
  EXPECT_EQ(run.stats, json::parse(R"({
    "connected": true, "statusText": "已中继连接", "endpoint": "198.51.100.1:23900", "fps": 0, "rttMs": 30,
    "bitrateMbps": 0.0, "codecName": "Auto", "hdrToneMapped": false, "nativeHdr10": false,
    "virtualDisplayActive": false, "vddInstalled": false, "fecRecovered": 0, "videoWidth": 1920,
    "videoHeight": 1080, "isRelay": true, "isLan": false, "isLanConnection": false,
    "transportMode": "中继模式", "firstFrameMs": 0, "gamepadCount": 0})"));
  EXPECT_THAT(run.destinationsOf(PathProbe), ElementsAre(kLanHost, kPublicHost));

  run.hear(probe(PathProbe), kLanHost);
  run.hear(probe(PunchAck), kPublicHost);
  EXPECT_THAT(run.destinationsOf(PunchAck), ElementsAre(kLanHost));
  EXPECT_EQ(run.lastRequest(), wire::StreamConfigData{.sessionToken = kToken});
  run.hearPong();
  run.idleFor(525ms);
  EXPECT_EQ(run.stats["statusText"], "已直连 192.168.1.20");
  EXPECT_EQ(run.stats["transportMode"], "LAN 直连");
}

TEST(Session, AProbeWithoutTheTokenIsNeitherFollowedNorAnswered) {
  Running run(kRelay);
  run.hear(probe(Punch, 0), kStranger);
  run.hear(probe(PathProbe, kToken + 1), kStranger);
  EXPECT_EQ(run.link.path().address, kRelay);
  EXPECT_THAT(run.sentOf(PunchAck), IsEmpty());
}

TEST(Session, AForcedRelayTakesThePathAndKeepsIt) {
  Running run(kPublicHost);
  run.hear(probe(PunchAck), kRelay);
  EXPECT_EQ(run.link.path().address, kPublicHost);

  run.controls.setForceRelay(true);
  run.controls.requestReprobe();
  run.hear(probe(PunchAck), kRelay);
  run.hear(probe(Punch), kLanHost);
  EXPECT_EQ(run.link.path().address, kRelay);
  EXPECT_THAT(run.registrations(), SizeIs(1));
  EXPECT_THAT(run.destinationsOf(Punch), ElementsAre(kRelay));
  EXPECT_THAT(run.destinationsOf(PunchAck), ElementsAre(kLanHost));
}

TEST(Session, AForcedRelayWithoutARelayPunchesNoAddressOfTheHost) {
  Running run(kPublicHost, Running::PairedWithoutRelay);
  run.controls.setForceRelay(true);
  run.controls.requestReprobe();
  run.idleFor(100ms);
  run.controls.noteNetworkChange(run.now);
  run.idleFor(1900ms);
  EXPECT_THAT(run.sentOf(Punch), IsEmpty());
  EXPECT_EQ(run.link.path().address, kPublicHost);
}

TEST(Session, OnlyTheActivePeerCanMakeItPairAgain) {
  for (const auto& [datagram, times] : {std::pair(kResetNotice, 1), std::pair(kJunk, 15)}) {
    Running run(kPublicHost);
    run.hear(datagram, kStranger, 100);
    EXPECT_FALSE(run.session->needsNewPairing());
    run.hear(datagram, kPublicHost, times);
    EXPECT_TRUE(run.session->needsNewPairing());
    EXPECT_EQ(run.stats["statusText"], "正在恢复安全连接…");
  }
}

TEST(Session, AGoodPacketOrAPauseForgivesThoseThatDidNotOpen) {
  Running run(kPublicHost);
  run.hear(kJunk, kPublicHost, 14);
  run.hearPong();
  run.hear(kJunk, kPublicHost, 14);
  run.idleFor(3025ms);
  run.hear(kJunk, kPublicHost, 14);
  EXPECT_FALSE(run.session->needsNewPairing());
}

TEST(Session, PairsAgainWhenTheHostIsNotHeardOnANewNetwork) {
  for (const bool hostAnswers : {true, false}) {
    Running run(kPublicHost);
    run.controls.noteNetworkChange(run.now);
    run.idleFor(100ms);
    EXPECT_THAT(run.destinationsOf(Punch), IsSupersetOf({kLanHost, kPublicHost, kRelay}));
    run.hear(probe(PunchAck), kRelay);
    if (hostAnswers) run.hearPong();
    run.idleFor(2s);
    EXPECT_EQ(run.session->needsNewPairing(), !hostAnswers);
    EXPECT_EQ(run.stats["statusText"] == "网络已切换，正在快速重连…", !hostAnswers);
  }
}

TEST(Session, OnANewNetworkProposesItsNewAddressToADirectHost) {
  for (const auto& [host, proposes] : {std::pair{kPublicHost, true}, {kRelay, false}}) {
    Running run(host);
    run.idleFor(100ms);
    EXPECT_THAT(run.destinationsOf(PunchAck), IsEmpty());
    run.controls.noteNetworkChange(run.now);
    run.idleFor(2s);
    const auto proposals = run.destinationsOf(PunchAck);
    if (proposes) {
      EXPECT_THAT(proposals, AllOf(SizeIs(Ge(3)), Each(host)));  // Until the route is there too.
    } else {
      EXPECT_THAT(proposals, IsEmpty());
    }
    run.idleFor(2s);
    EXPECT_EQ(run.destinationsOf(PunchAck).size(), proposals.size());
  }
}

TEST(Session, InLanModeTakesDataOnlyFromItsPeerAndNeverPairsAgain) {
  Running run(kLanHost, Running::Lan);
  const Bytes data = sealedBy(run.hostKeys, {.type = DataStream}, Bytes(16));
  run.hear(data, kStranger);
  EXPECT_EQ(run.dataPackets, 0);
  run.hear(data, kLanHost);
  EXPECT_EQ(run.dataPackets, 1);

  run.hear(kResetNotice, kLanHost);
  run.controls.noteNetworkChange(run.now + 1ms);
  run.idleFor(3s);
  EXPECT_FALSE(run.session->needsNewPairing());
}

TEST(NetworkWatch, ActsOnlyOnAChangeToAWorkingNetwork) {
  using enum platform::InterfaceType;
  std::vector<std::string> lines;
  NetworkWatch watch([&](auto, std::string_view line) { lines.emplace_back(line); });
  const platform::NetworkPath wifi{.satisfied = true, .interfaces = {{"wlan0", kWifi}, {"eth0", kWired}}};
  const platform::NetworkPath wired{.satisfied = true, .interfaces = {{"eth0", kWired}}};
  EXPECT_FALSE(watch.onPath(wifi));
  EXPECT_FALSE(watch.onPath(wifi));
  EXPECT_TRUE(watch.onPath(wired));
  platform::NetworkPath metered = wired;
  metered.expensive = true;
  EXPECT_TRUE(watch.onPath(metered));
  EXPECT_FALSE(watch.onPath({}));
  EXPECT_THAT(
      lines,
      ElementsAre(
          HasSubstr("changed (satisfied|wifi|eth0,wlan0|exp=false -> satisfied|wired|eth0|exp=false)"),
          HasSubstr("|exp=false -> satisfied|wired|eth0|exp=true)"), StartsWith("rtnetlink path lost (")));
}

}  // namespace
}  // namespace quorvane::transport
