#include <gmock/gmock.h>

#include "base/text.h"
#include "clients.h"

namespace quorvane::test {
namespace {

using testing::StartsWith;

constexpr std::string_view kRequestHead = "GET /api/app/version HTTP/1.1\r\nHost: service\r\n";

TEST(Connections, AClientThatKeepsTheServiceWaitingIsLetGoButAHostIsNot) {
  const RunningService service({"--timeout", "1"});
  const std::string owner = service.signUp();
  SignalingClient host(service);
  host.send(registration(owner));
  ASSERT_TRUE(host.isQuiet());

  const UniqueFd halfSent = connectTo(service);
  sendAll(halfSent.get(), kRequestHead);
  const UniqueFd lingering = connectTo(service);
  sendAll(lingering.get(), concat(kRequestHead, "\r\n"));

  EXPECT_EQ(untilHangUp(halfSent.get()), "");
  EXPECT_THAT(untilHangUp(lingering.get()).value_or("kept open"), StartsWith("HTTP/1.1 200"));
  EXPECT_EQ(SignalingClient(service).ask(pairRequest({{"auth_token", owner}})).at("type"), "peer_pair");
  EXPECT_EQ(host.receive().at("type"), "peer_pair");
}

TEST(Connections, BeyondWhatItsDescriptorsAllowAreTurnedAwayUntilOthersLeave) {
  constexpr int kOpenFiles = 64;
  const RunningService service({}, {"prlimit", concat("--nofile=", kOpenFiles), "--"});
  const std::string owner = service.signUp();
  SignalingClient host(service);
  host.send(registration(owner));
  ASSERT_TRUE(host.isQuiet());

  std::vector<UniqueFd> crowd;
  for (int i = 0; i < kOpenFiles; ++i) crowd.push_back(connectTo(service));
  ASSERT_TRUE(std::ranges::all_of(crowd, [](const UniqueFd& socket) { return socket.get() >= 0; }));
  EXPECT_EQ(untilHangUp(crowd.back().get()), "");

  sendAll(crowd.front().get(), concat(kRequestHead, "Connection: close\r\n\r\n"));
  EXPECT_THAT(untilHangUp(crowd.front().get()).value_or("kept open"), StartsWith("HTTP/1.1 200"));
  EXPECT_TRUE(host.isQuiet());

  crowd.clear();
  EXPECT_TRUE(eventually([&] { return service.call("GET", "/api/app/version").status == 200; }));
  EXPECT_EQ(SignalingClient(service).ask(pairRequest({{"auth_token", owner}})).at("type"), "peer_pair");
}

}  // namespace
}  // namespace quorvane::test
