#include "host/signaling/nat_discovery.h"

#include <gmock/gmock.h>

#include <thread>

#include "support/service/running_service.h"

namespace quorvane::host {
namespace {

using testing::Contains;
using testing::Field;
using testing::HasSubstr;

/// The service's two STUN ports, which answer from one address as a port-keeping NAT would.
std::vector<StunServer> stunOf(const test::RunningService& service) {
  return {{service.host(), wire::kStunPort}, {service.host(), wire::kStunPort + 1}};
}

/// A STUN server that takes requests and never answers them.
struct SilentServer {
  platform::UdpSocket socket = *platform::UdpSocket::open();
  [[nodiscard]] StunServer address() const { return {"127.0.0.1", socket.localPort()}; }
};

/// A STUN server behind a NAT of our making: it gives the mappings of its list, one for each request.
struct AnsweringServer {
  struct Mapping {
    std::array<uint8_t, 4> address;
    uint16_t port = 0;
  };

  explicit AnsweringServer(std::vector<Mapping> mappings)
      : thread([this, mappings = std::move(mappings)](const std::stop_token& stop) {
          std::array<uint8_t, 512> buffer;
          for (size_t next = 0; !stop.stop_requested();) {
            const auto request = socket.receive(buffer, 20ms);
            const auto txId = request ? wire::parseStunRequest(request->bytes) : std::nullopt;
            if (!txId || next == mappings.size()) continue;
            const Mapping& mapping = mappings[next++];
            socket.send(wire::buildStunResponse(*txId, mapping.address, mapping.port), request->from);
          }
        }) {}
  [[nodiscard]] StunServer address() const { return {"127.0.0.1", socket.localPort()}; }

  platform::UdpSocket socket = *platform::UdpSocket::open();
  std::jthread thread;
};

constexpr std::array<uint8_t, 4> kPublic{203, 0, 113, 7};
constexpr std::array<uint8_t, 4> kOtherPublic{198, 51, 100, 9};

size_t mappingsIn(const Reachability& reachability) {
  return std::ranges::count(reachability.candidates, "srflx", &wire::CandidateEndpoint::kind);
}

class NatDiscoveryTest : public testing::Test {
 protected:
  void log(std::string_view, std::string_view message) {
    const std::lock_guard lock(mutex_);
    lines_.emplace_back(message);
  }
  [[nodiscard]] std::vector<std::string> lines() {
    const std::lock_guard lock(mutex_);
    return lines_;
  }
  LogSink sink() {
    return [this](std::string_view tag, std::string_view message) { log(tag, message); };
  }

  /// Does what the agent's receive loop does with STUN answers, until it ends.
  [[nodiscard]] std::jthread handOnAnswers(NatDiscovery& discovery) {
    return std::jthread([this, &discovery](const std::stop_token& stop) {
      std::array<uint8_t, 512> buffer;
      while (!stop.stop_requested()) {
        if (const auto datagram = socket_.receive(buffer, 20ms))
          discovery.handleRuntimeStunResponse(datagram->bytes);
      }
    });
  }

  platform::UdpSocket socket_ = *platform::UdpSocket::open();

 private:
  std::mutex mutex_;
  std::vector<std::string> lines_;
};

TEST_F(NatDiscoveryTest, FindsTheAgentsOwnMappingAtStartUp) {
  const test::RunningService service;
  NatDiscovery discovery(socket_, stunOf(service), sink());
  discovery.discoverNatAndCandidates();

  const Reachability found = discovery.reachability();
  EXPECT_EQ(found.natType, "cone");
  EXPECT_EQ(found.portStep, 0);
  EXPECT_THAT(found.candidates,
              Contains(wire::CandidateEndpoint{"127.0.0.1", socket_.localPort(), false, "srflx"}))
      << "the mapping seen by the server is that of the agent's own socket";
  EXPECT_THAT(lines(), Contains(HasSubstr("NAT=cone step=0")));
}

TEST_F(NatDiscoveryTest, AtRunTimeTakesTheAnswersThatTheReceiveLoopHandsOn) {
  const test::RunningService service;
  NatDiscovery discovery(socket_, stunOf(service), sink());
  const std::jthread receiveLoop = handOnAnswers(discovery);
  discovery.refreshCandidatesRuntime();
  EXPECT_EQ(discovery.reachability().natType, "cone");
  EXPECT_THAT(lines(), Contains(HasSubstr("Runtime refresh | NAT=cone")));
}

TEST_F(NatDiscoveryTest, GivesUpOnSilentServersAndDropsTheirLateAnswers) {
  const SilentServer silent;
  NatDiscovery discovery(socket_, {silent.address(), {"no-such-host.invalid", wire::kStunPort}}, sink());
  discovery.discoverNatAndCandidates();
  EXPECT_EQ(discovery.reachability().natType, "unknown");
  EXPECT_THAT(discovery.reachability().candidates,
              testing::Not(Contains(Field(&wire::CandidateEndpoint::kind, "srflx"))));

  // The request that the silent server got, answered only now.
  std::array<uint8_t, 512> buffer;
  const auto request = silent.socket.receive(buffer, 1s);
  ASSERT_TRUE(request.has_value());
  const wire::StunTransactionId txId = wire::parseStunRequest(request->bytes).value();
  const std::array<uint8_t, 4> publicAddress{203, 0, 113, 7};
  discovery.handleRuntimeStunResponse(wire::buildStunResponse(txId, publicAddress, 4000));
  discovery.refreshCandidatesRuntime();
  EXPECT_EQ(discovery.reachability().natType, "unknown") << "an answer to an ended search counted";
}

TEST_F(NatDiscoveryTest, ReadsThePortStepFromThePortsInTheOrderOfTheirAnswers) {
  const struct {
    std::vector<uint16_t> ports;
    std::string natType;
    int portStep;
    size_t mappings;
  } cases[] = {
      {{40000, 40000, 40000}, "cone", 0, 1},
      {{40000, 40004, 40008}, "symmetric", 4, 3},
  };
  for (const auto& row : cases) {
    std::vector<AnsweringServer::Mapping> mappings;
    for (const uint16_t port : row.ports) mappings.push_back({kPublic, port});
    // One server asked again and again answers in the order that it was asked.
    const AnsweringServer server(mappings);
    NatDiscovery discovery(socket_, std::vector(row.ports.size(), server.address()), sink());
    discovery.discoverNatAndCandidates();

    const Reachability found = discovery.reachability();
    EXPECT_EQ(found.natType, row.natType) << row.ports[1];
    EXPECT_EQ(found.portStep, row.portStep) << row.ports[1];
    EXPECT_EQ(mappingsIn(found), row.mappings) << row.ports[1];
  }
}

TEST_F(NatDiscoveryTest, AtRunTimeAMappingSeenTwiceCountsOnce) {
  const AnsweringServer first({{kPublic, 40000}, {kPublic, 41000}, {kPublic, 42000}});
  const AnsweringServer second({{kPublic, 40004}, {kPublic, 41000}, {kOtherPublic, 42000}});
  NatDiscovery discovery(socket_, {first.address(), second.address()}, sink());
  discovery.discoverNatAndCandidates();
  ASSERT_EQ(discovery.reachability().portStep, 4);

  const std::jthread receiveLoop = handOnAnswers(discovery);
  discovery.refreshCandidatesRuntime();
  EXPECT_EQ(discovery.reachability().natType, "cone");
  EXPECT_EQ(discovery.reachability().portStep, 4) << "one mapping cannot tell a step";
  EXPECT_EQ(mappingsIn(discovery.reachability()), 1U);

  discovery.refreshCandidatesRuntime();
  EXPECT_EQ(discovery.reachability().natType, "cone");
  EXPECT_EQ(discovery.reachability().portStep, 0) << "two addresses with one port";
  EXPECT_EQ(mappingsIn(discovery.reachability()), 2U);
}

}  // namespace
}  // namespace quorvane::host
