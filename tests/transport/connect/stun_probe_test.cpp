#include "transport/connect/stun_probe.h"

#include "transport/connect/local_candidates.h"
#include "transport/connect/recorded_link.h"

namespace quorvane::transport {
namespace {

using namespace testing;

struct Probing {
  void answer(size_t request, const Bytes& address, uint16_t port) {
    probe.onDatagram(
        wire::buildStunResponse(wire::parseStunRequest(requests.at(request)).value(), address, port));
  }

  const Instant start{5s};
  std::vector<Bytes> requests;
  StunProbe probe{std::vector{kRelay, kPublicHost, kLanHost},
                  [this](ByteView request, const auto&) { requests.push_back(toBytes(request)); }};
};

TEST(StunProbe, ClassifiesTheNatFromTheFirstTwoMappings) {
  const Bytes first = {203, 0, 113, 1};
  const std::tuple<Bytes, uint16_t, NatProfile> cases[] = {{first, 5000, {"cone", 0}},
                                                           {first, 5002, {"symmetric", 2}},
                                                           {first, 4990, {"symmetric", -10}},
                                                           {first, 5100, {"symmetric", 0}},
                                                           {{203, 0, 113, 2}, 5000, {"symmetric", 0}}};
  for (const auto& [address, port, nat] : cases) {
    Probing run;
    ASSERT_TRUE(run.probe.advance(run.start));
    run.answer(2, first, 5000);
    run.answer(0, address, port);
    EXPECT_FALSE(run.probe.advance(run.start));
    EXPECT_EQ(run.probe.nat(), nat) << port;
    EXPECT_THAT(run.probe.candidates(), SizeIs(nat.isSymmetric() ? 2 : 1));
  }
}

TEST(StunProbe, AsksSilentServersOnceMoreAndLearnsNothingOfTheNatFromIpv6) {
  Probing run;
  EXPECT_TRUE(run.probe.advance(run.start));
  run.answer(1, Bytes(16, 0x20), 5000);
  run.answer(1, {203, 0, 113, 1}, 5000);  // The server has had its say.
  EXPECT_TRUE(run.probe.advance(run.start + 359ms));
  EXPECT_TRUE(run.probe.advance(run.start + 360ms));
  EXPECT_FALSE(run.probe.advance(run.start + 720ms));
  EXPECT_THAT(run.requests, ElementsAre(_, _, _, run.requests[0], run.requests[2]));
  EXPECT_EQ(run.probe.nat().type, "unknown");
  EXPECT_THAT(run.probe.candidates(), SizeIs(1));
}

TEST(StunProbe, PrefersPublicServersAndMakesDoWithTheService) {
  using S = StunServer;
  EXPECT_THAT(chooseStunServers(std::vector<std::string>{"a", "b", "c", "d"}, "service", {"given", 1}),
              ElementsAre(S{"a", 3478}, S{"b", 3478}, S{"c", 3478}, S{"service", 3478}));
  EXPECT_THAT(chooseStunServers({}, "service", {"given", 1}),
              ElementsAre(S{"service", 3478}, S{"service", 3479}, S{"given", 1}));
}

TEST(LocalCandidates, AreTheAddressesThatAnotherMachineCanReach) {
  const platform::InterfaceAddress addresses[] = {
      {"lo", "127.0.0.1", false, true, true}, {"eth0", "10.0.0.5", false, true},
      {"eth0", "fe80::1", true, true},        {"eth0", "fd00::1", true, true},
      {"eth0", "2001:db8::5", true, true},    {"eth1", "10.0.1.5", false, false},
      {"eth2", "169.254.1.1", false, true},   {"tun0", "10.8.0.2", false, true},
      {"br0", "10.0.0.5", false, true}};
  EXPECT_THAT(gatherLocalCandidates(addresses, 7),
              ElementsAre(wire::CandidateEndpoint{"10.0.0.5", 7, false, "lan"},
                          wire::CandidateEndpoint{"2001:db8::5", 7, true, "ipv6"}));
}

}  // namespace
}  // namespace quorvane::transport
