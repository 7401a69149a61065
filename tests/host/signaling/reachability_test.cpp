#include "host/signaling/reachability.h"

#include <gmock/gmock.h>

namespace quorvane::host {
namespace {

using wire::CandidateEndpoint;

TEST(Reachability, ClassifiesTheNatByItsPorts) {
  const struct {
    std::vector<uint16_t> ports;
    std::string natType;
    int portStep;
  } cases[] = {{{}, "unknown", 0},
               {{100}, "cone", 0},
               {{100, 100, 100}, "cone", 0},
               {{100, 100, 102}, "symmetric", 2},
               {{50010, 50000}, "symmetric", 10}};
  for (const auto& [ports, natType, portStep] : cases) {
    std::vector<CandidateEndpoint> mappings;
    for (const uint16_t port : ports) mappings.push_back({"203.0.113.1", port, false, "srflx"});
    Reachability reachability;
    reachability.addMappings(mappings);
    EXPECT_EQ(reachability.natType, natType);
    EXPECT_EQ(reachability.portStep, portStep);
  }
}

TEST(Reachability, OffersEachUsableAddressOnce) {
  const std::vector<platform::InterfaceAddress> addresses{
      {"lo", "127.0.0.1", false, true, true}, {"a", "192.168.1.10", false, true},
      {"b", "192.168.1.10", false, true},     {"c", "10.0.0.1", false, false},
      {"d", "198.18.0.1", false, true},       {"a", "fe80::1", true, true},
      {"a", "fd00::1", true, true},           {"a", "2001:db8::1", true, true}};
  EXPECT_THAT(gatherLocalCandidates(addresses, 9),
              testing::ElementsAre(CandidateEndpoint{"192.168.1.10", 9, false, "lan"},
                                   CandidateEndpoint{"2001:db8::1", 9, true, "ipv6"}));
}

}  // namespace
}  // namespace quorvane::host
