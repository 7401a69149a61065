#include "transport/connect/puncher.h"

#include "transport/connect/recorded_link.h"

namespace quorvane::transport {
namespace {

using namespace testing;
using enum wire::PacketType;
using enum Puncher::Progress;

struct Search : RecordedLink {
  explicit Search(Puncher::Conditions conditions = {.hasPublicAddress = true})
      : puncher(link, routes, std::move(conditions),
                {[](auto, auto) {}, [this](std::string text) { statuses.push_back(std::move(text)); }}, now) {
    pair();
  }

  /// Until the search is over, or this long after its start.
  Puncher::Progress runTo(Micros limit) {
    for (;; now += 10ms) {
      const auto progress = puncher.advance(forceRelay, now);
      if (progress != Searching || now >= start + limit) return progress;
    }
  }
  void hear(Bytes datagram, const platform::SocketAddress& from) { puncher.onDatagram(datagram, from, now); }

  bool forceRelay = false;
  std::vector<std::string> statuses;
  Puncher puncher;
};

TEST(Puncher, TheFirstAnswerWaitsForABetterOneAndTheLanEndsTheWait) {
  Search search;
  search.runTo(100ms);
  search.hear(probe(PunchAck), kPublicHost);
  search.sent.clear();
  EXPECT_EQ(search.runTo(300ms), Searching);
  EXPECT_THAT(search.destinationsOf(Punch), AllOf(Not(IsEmpty()), Each(kLanHost)));

  search.hear(probe(Punch), kLanHost);
  EXPECT_EQ(search.runTo(300ms), Found);
  EXPECT_EQ(search.link.path().endpoint(), "192.168.1.20:23800");
  EXPECT_THAT(search.destinationsOf(PunchAck), ElementsAre(kLanHost));
}

TEST(Puncher, ADirectPathReplacesTheRelayWithoutProlongingTheSearch) {
  Search search;
  search.runTo(2s);
  search.hear(probe(PunchAck), kRelay);
  EXPECT_EQ(search.link.path().score, kRelayScore);
  search.runTo(2700ms);
  search.hear(probe(PunchAck), kPublicHost);
  EXPECT_EQ(search.runTo(10s), Found);
  EXPECT_EQ(search.now - search.start, 2800ms);
  EXPECT_EQ(search.link.path().score, kPublicScore);
}

TEST(Puncher, FallsBackOnTheRelaySoonerWhenADirectPathIsUnlikely) {
  const NatProfile random{"symmetric", 0};
  const std::pair<Puncher::Conditions, Micros> cases[] = {
      {{{"cone"}, random, true}, 1890ms}, {{random, random, true}, 980ms}, {{{}, {"cone"}, false}, 980ms}};
  for (const auto& [conditions, first] : cases) {
    Search search(conditions);
    search.runTo(first + 800ms);
    EXPECT_THAT(search.registrations(), ElementsAre(first, first + 130ms, first + 390ms, first + 780ms));
    EXPECT_THAT(search.statuses, ElementsAre("正在启用 UDP 中继兜底并继续尝试直连..."));
    EXPECT_EQ(search.runTo(10s), TimedOut);
    EXPECT_EQ(search.now - search.start, 7500ms);
  }
}

TEST(Puncher, AForcedRelayNeitherProbesNorHearsDirectPaths) {
  Search search;
  search.forceRelay = true;
  search.runTo(0ms);
  search.hear(probe(Punch), kLanHost);
  search.hear(probe(PunchAck), kRelay);
  EXPECT_EQ(search.runTo(10s), Found);
  EXPECT_EQ(search.now - search.start, 800ms);
  EXPECT_EQ(search.link.path().address, kRelay);
  EXPECT_THAT(search.sent, Each(Field(&RecordedLink::Sent::to, kRelay)));
  EXPECT_THAT(search.statuses, ElementsAre("正在连接 UDP 中继通道..."));
}

TEST(Puncher, PredictsTheNextPortsOfASymmetricNat) {
  Search stepping({.hostNat = {"symmetric", 4}});
  stepping.runTo(0ms);
  EXPECT_THAT(stepping.destinationsOf(Punch),
              IsSupersetOf({kPublicHost.withPort(40032), kPublicHost.withPort(39968)}));

  Search random({.hostNat = {"symmetric", 0}});
  random.runTo(330ms);
  const auto tried = random.destinationsOf(Punch);
  for (uint16_t port = 39952; port <= 40048; ++port) EXPECT_THAT(tried, Contains(kPublicHost.withPort(port)));
}

TEST(Puncher, GuessesNoPrivilegedPort) {
  Search search;
  search.routes = PeerRoutes::resolve({{{"203.0.113.7", 1026, false, "stun"}}}, "", 23900);
  search.runTo(0ms);
  EXPECT_THAT(search.destinationsOf(Punch),
              Each(Property(&platform::SocketAddress::port, AllOf(Ge(1025), Le(1030)))));
  EXPECT_THAT(search.sent, SizeIs(6));
}

TEST(Puncher, OnlyTheHostCanTakeThePath) {
  Search search;
  search.hear(probe(Punch, 0), kStranger);
  search.hear(probe(Punch, kToken + 1), kStranger);
  search.hear(wire::PacketHeader{.type = ConfigAck, .seq = 1}.build(Bytes(36)), kStranger);
  EXPECT_EQ(search.link.path().score, 0);
  EXPECT_THAT(search.sent, IsEmpty());

  search.hear(sealedBy(search.hostKeys, {.type = ConfigAck}), kPublicHost);
  EXPECT_EQ(search.link.path().address, kPublicHost);
}

TEST(PathScore, RanksAddresses) {
  const std::pair<const char*, int> cases[] = {
      {"10.1.2.3", 400}, {"2001:db8::1", 300}, {"172.15.0.1", 200}, {"198.19.0.1", 10}};
  for (const auto& [ip, score] : cases) EXPECT_EQ(pathPriorityScore(ip), score) << ip;
}

}  // namespace
}  // namespace quorvane::transport
