#include <gmock/gmock.h>

#include <set>

#include "base/text.h"
#include "clients.h"
#include "wire/packet_header.h"
#include "wire/relay_register.h"

namespace quorvane::test {
namespace {

using testing::AllOf;
using testing::HasSubstr;
using testing::StartsWith;
using Pairing = ServiceWithHost;
using HostRegistration = ServiceWithHost;
using FileRequest = ServiceWithHost;

class Relay : public ServiceWithHost {
 protected:
  /// A pairing that the owner asked for, as the host was told of it.
  struct Ticket {
    uint32_t token = 0;
    uint16_t port = 0;
  };
  Ticket pairByOwner() {
    const json reply = pair({{"auth_token", owner}});
    EXPECT_EQ(host.receive().at("type"), "peer_pair");
    return {reply.at("session_token"), reply.at("relay_port")};
  }
};

TEST_F(Pairing, IntroducesEachSideToTheOtherOnceUnderAFreshToken) {
  host.send(
      {{"type", "update_candidates"}, {"nat_type", "cone"}, {"candidates", candidateAt("192.168.7.7")}});
  ASSERT_TRUE(host.isQuiet());

  std::set<uint32_t> tokens{0};
  for (const json& credentials : {json{{"auth_token", owner}}, json{{"password", kDevicePassword}}}) {
    const json reply = pair(with(credentials, {{"relay_ip", "203.0.113.1"}}));
    ASSERT_EQ(reply.at("type"), "peer_pair");
    EXPECT_EQ(reply.at("pub_key"), "host key");
    EXPECT_EQ(reply.at("candidates"), candidateAt("192.168.7.7"));
    EXPECT_TRUE(tokens.insert(reply.at("session_token").get<uint32_t>()).second);

    EXPECT_EQ(host.receive(), with(reply, {{"pub_key", "viewer key"},
                                           {"nat_type", "symmetric"},
                                           {"port_step", -2},
                                           {"candidates", candidateAt("10.0.0.9")},
                                           {"require_confirm", false},
                                           {"permission_scope", "control"}}));
    EXPECT_TRUE(host.isQuiet());
  }
}

TEST_F(Pairing, RefusesEverybodyElseWithoutTellingTheHost) {
  const std::pair<json, const char*> cases[] = {
      {json::object(), "pair_error"},
      {{{"password", "000000"}}, "pair_error"},
      {{{"password", 246810}}, "pair_error"},
      {{{"auth_token", service.signUp("13900000000")}}, "pair_error"},
      {{{"auth_token", "stale"}}, "auth_error"},
      {{{"assist_token", "madeUpToken123"}}, "pair_error"},
      {{{"auth_token", owner}, {"device_id", "999999999"}}, "pair_error"},
  };
  for (const auto& [credentials, type] : cases) {
    const json reply = pair(credentials);
    EXPECT_EQ(reply.at("type"), type) << credentials;
    EXPECT_TRUE(explainsInChinese(reply)) << reply;
  }

  host.send(with(registration(owner), {{"password", ""}}));
  ASSERT_TRUE(host.isQuiet());
  EXPECT_EQ(pair({{"password", ""}}).at("type"), "pair_error");
}

TEST_F(Pairing, StopsAGuesserButNotTheOwner) {
  for (int guess = 0; guess < 5; ++guess) pair({{"password", std::to_string(100000 + guess)}});
  EXPECT_EQ(pair({{"password", kDevicePassword}}).at("error"), "密码错误次数过多，请稍后再试");
  EXPECT_EQ(pair({{"auth_token", owner}}).at("type"), "peer_pair");
}

TEST_F(Pairing, UsesUpAnAssistLinkThatOnlyTheOwnerMakesOrRevokes) {
  const std::string stranger = service.signUp("13900000000");
  EXPECT_EQ(createLink("").status, 401);
  EXPECT_EQ(createLink(stranger).status, 403);

  const std::string token = createLink(owner).body.at("token");
  const std::string path = "/api/v1/assist-links/" + token;
  EXPECT_EQ(service.call("DELETE", path, stranger).status, 404);
  EXPECT_EQ(service.call("GET", path + "/meta").body.at("device_name"), "书房");
  // The web link in the invitation opens the app, which finds the token in its deep link.
  EXPECT_THAT(
      rawExchange(service, concat("GET /join/", token, " HTTP/1.1\r\n\r\n")),
      AllOf(StartsWith("HTTP/1.1 302"), HasSubstr("\r\nLocation: quorvane://join?token=" + token + "\r\n")));

  EXPECT_EQ(pair({{"assist_token", token}, {"device_id", ""}}).at("type"), "peer_pair");
  EXPECT_EQ(host.receive().at("require_confirm"), true);
  EXPECT_EQ(pair({{"assist_token", token}}).at("type"), "pair_error");
  const ServiceReply dead = service.call("GET", path + "/meta");
  EXPECT_EQ(dead.status, 200);
  EXPECT_EQ(dead.body.at("valid"), false);

  const std::string revoked = createLink(owner).body.at("token");
  EXPECT_EQ(service.call("DELETE", "/api/v1/assist-links/" + revoked, owner).status, 200);
  EXPECT_EQ(pair({{"assist_token", revoked}}).at("type"), "pair_error");
}

TEST_F(HostRegistration, NeedsTheAccountThatOwnsTheDeviceCode) {
  const std::string stranger = service.signUp("13900000000");
  SignalingClient thief(service);
  for (const std::string& token : {std::string(), std::string("stale"), stranger}) {
    EXPECT_EQ(thief.ask(registration(token)).at("type"), "auth_error");
  }
  EXPECT_EQ(thief.ask({{"type", "update_candidates"}}).at("type"), "auth_error");
  EXPECT_EQ(service.call("POST", "/api/devices/delete", stranger, {{"device_id", kDevice}}).status, 404);
  EXPECT_TRUE(service.isOnline(owner, kDevice));

  // Once the owner lets go of the code it is free, and the owner's links do not follow it.
  const json link = createLink(owner).body.at("token");
  EXPECT_EQ(service.call("POST", "/api/devices/delete", owner, {{"device_id", kDevice}}).status, 200);
  EXPECT_TRUE(host.getsClosed());
  thief.send(registration(stranger));
  EXPECT_TRUE(thief.isQuiet());
  EXPECT_EQ(pair({{"assist_token", link}}).at("type"), "pair_error");
}

TEST_F(HostRegistration, ReplacesTheOldSocketAndIsOnlineWhileTheNewOneLives) {
  {
    SignalingClient newer(service);
    newer.send(with(registration(owner), {{"pub_key", "newer key"}}));
    EXPECT_TRUE(host.getsClosed());
    EXPECT_EQ(pair({{"auth_token", owner}}).at("pub_key"), "newer key");
    EXPECT_EQ(newer.receive().at("type"), "peer_pair");
    EXPECT_TRUE(service.isOnline(owner, kDevice));
  }
  EXPECT_TRUE(eventually([&] { return !service.isOnline(owner, kDevice); }));
}

TEST_F(FileRequest, ReachesTheDeviceWithoutCredentialsAndIsAnsweredOnlyToItsAsker) {
  const json request{{"type", "file_req"}, {"device_id", kDevice}, {"req_id", "lft_1"}, {"op", "list"}};
  SignalingClient first(service);
  SignalingClient second(service);
  const json refusal = first.ask(with(request, {{"password", "000000"}}));
  EXPECT_EQ(refusal,
            json({{"type", "file_resp"}, {"req_id", "lft_1"}, {"ok", false}, {"error", "设备密码错误"}}));

  first.send(with(request, {{"auth_token", owner}}));
  const json firstSeen = host.receive();
  second.send(with(request, {{"password", kDevicePassword}}));
  const json secondSeen = host.receive();
  EXPECT_EQ(with(firstSeen, {{"req_id", "lft_1"}}), request);
  EXPECT_EQ(with(secondSeen, {{"req_id", "lft_1"}}), request);

  const json answer{{"type", "file_resp"}, {"req_id", firstSeen.at("req_id")}, {"ok", true}};
  second.send(with(answer, {{"path", "forged"}}));
  ASSERT_TRUE(second.isQuiet());
  host.send(answer);
  EXPECT_EQ(first.receive(), with(answer, {{"req_id", "lft_1"}}));
  EXPECT_TRUE(second.isQuiet());

  service.call("POST", "/api/devices/delete", owner, {{"device_id", kDevice}});
  EXPECT_EQ(second.receive().at("error"), "远程主机已离线");
}

TEST_F(Relay, ForwardsBetweenTheRegisteredEndsOfAPairingOnlyWhileItLasts) {
  using wire::RelayRole;
  const auto [token, port] = pairByOwner();
  const DatagramClient hostEnd(service, port), viewerEnd(service, port), movedViewer(service, port);

  hostEnd.send(wire::buildRelayRegister(RelayRole::Host, token + 1));
  viewerEnd.send(wire::buildRelayRegister(RelayRole::Viewer, token + 1));
  viewerEnd.send(asBytes("under a token that was never issued"));

  hostEnd.send(wire::buildRelayRegister(RelayRole::Host, token));
  viewerEnd.send(wire::buildRelayRegister(RelayRole::Viewer, token));
  movedViewer.send(asBytes("from an unregistered address"));
  viewerEnd.send(asBytes("input"));
  EXPECT_EQ(hostEnd.receive(), "input");
  const std::string picture(wire::kMaxDatagramSize, '\xF7');
  hostEnd.send(asBytes(picture));
  EXPECT_EQ(viewerEnd.receive(), picture);

  // The seat stays with its first holder.
  movedViewer.send(wire::buildRelayRegister(RelayRole::Viewer, token));
  hostEnd.send(asBytes("next picture"));
  EXPECT_EQ(viewerEnd.receive(), "next picture");
  EXPECT_EQ(movedViewer.receive(0s), "");

  // Once the host is gone, so is its pairing, whoever registers again.
  service.call("POST", "/api/devices/delete", owner, {{"device_id", kDevice}});
  ASSERT_TRUE(host.getsClosed());
  hostEnd.send(wire::buildRelayRegister(RelayRole::Host, token));
  viewerEnd.send(wire::buildRelayRegister(RelayRole::Viewer, token));
  viewerEnd.send(asBytes("after the end"));
  hostEnd.send(asBytes("after the end"));
  EXPECT_EQ(hostEnd.receive(500ms), "");
  EXPECT_EQ(viewerEnd.receive(0s), "");
}

TEST_F(Relay, KeepsARelayedSessionWhoseHostSignsInAgain) {
  using wire::RelayRole;
  const auto [token, port] = pairByOwner();
  const DatagramClient hostEnd(service, port), viewerEnd(service, port),
      movedHost(service, port, "127.0.0.2");
  hostEnd.send(wire::buildRelayRegister(RelayRole::Host, token));
  viewerEnd.send(wire::buildRelayRegister(RelayRole::Viewer, token));

  // Before the host's signalling comes back, its new socket takes nothing.
  movedHost.send(wire::buildRelayRegister(RelayRole::Host, token));
  viewerEnd.send(asBytes("input"));
  EXPECT_EQ(hostEnd.receive(), "input");

  const UniqueFd newer = registerDeafHost(service, owner, "127.0.0.2");
  ASSERT_TRUE(host.getsClosed());
  viewerEnd.send(asBytes("next input"));
  EXPECT_EQ(movedHost.receive(), "next input");
  movedHost.send(asBytes("picture"));
  EXPECT_EQ(viewerEnd.receive(), "picture");

  // It moved once: the token in the clear moves it nowhere else.
  hostEnd.send(wire::buildRelayRegister(RelayRole::Host, token));
  DatagramClient(service, port, "127.0.0.2").send(wire::buildRelayRegister(RelayRole::Host, token));
  viewerEnd.send(asBytes("last input"));
  EXPECT_EQ(movedHost.receive(), "last input");
  EXPECT_EQ(hostEnd.receive(100ms), "");
}

/// What an outsider who has seen the session token does, and when: before the peers register, or after.
struct RelayAttack {
  const char* name;
  bool beforeThePeers;
  void (*attack)(const RunningService& service, uint16_t port, uint32_t token, const DatagramClient& viewer);
};

void registerAsBoth(const DatagramClient& outsider, uint32_t token) {
  outsider.send(wire::buildRelayRegister(wire::RelayRole::Host, token));
  outsider.send(wire::buildRelayRegister(wire::RelayRole::Viewer, token));
}

const RelayAttack kRelayAttacks[] = {
    {"a spoofed registration from another address", true,
     [](const RunningService& service, uint16_t port, uint32_t token, const DatagramClient&) {
       registerAsBoth(DatagramClient(service, port, "127.0.0.2"), token);
     }},
    {"a third socket of the same address", false,
     [](const RunningService& service, uint16_t port, uint32_t token, const DatagramClient&) {
       registerAsBoth(DatagramClient(service, port), token);
     }},
    {"datagrams larger than any the peers send", false,
     [](const RunningService&, uint16_t, uint32_t, const DatagramClient& viewer) {
       for (const size_t size : {wire::kMaxDatagramSize + 1, size_t{60'000}}) viewer.send(Bytes(size, 0xA5));
     }},
    {"guessed tokens from many addresses", true,
     [](const RunningService& service, uint16_t port, uint32_t token, const DatagramClient&) {
       for (int source = 2; source < 6; ++source) {
         const DatagramClient guesser(service, port, concat("127.0.0.", source));
         for (uint32_t guess = 1; guess <= 50; ++guess) registerAsBoth(guesser, token + guess);
       }
     }},
};

TEST_F(Relay, AnOutsiderWhoKnowsTheTokenNeitherTakesASeatNorGetsTheTraffic) {
  using wire::RelayRole;
  for (const RelayAttack& row : kRelayAttacks) {
    SCOPED_TRACE(row.name);
    const auto [token, port] = pairByOwner();
    const DatagramClient hostEnd(service, port), viewerEnd(service, port);
    const auto registerPeers = [&] {
      hostEnd.send(wire::buildRelayRegister(RelayRole::Host, token));
      viewerEnd.send(wire::buildRelayRegister(RelayRole::Viewer, token));
    };
    if (row.beforeThePeers) row.attack(service, port, token, viewerEnd);
    registerPeers();
    if (!row.beforeThePeers) row.attack(service, port, token, viewerEnd);

    viewerEnd.send(asBytes("input"));
    EXPECT_EQ(hostEnd.receive(), "input");
    hostEnd.send(asBytes("picture"));
    EXPECT_EQ(viewerEnd.receive(), "picture");
    EXPECT_EQ(hostEnd.receive(100ms), "");
  }
}

TEST_F(Relay, SlowsAGuesserDownAndServesItAgainLater) {
  using wire::RelayRole;
  const json reply = pair({{"auth_token", owner}});
  const uint32_t token = reply.at("session_token");
  const uint16_t port = reply.at("relay_port");
  const DatagramClient hostEnd(service, port), viewerEnd(service, port);
  hostEnd.send(wire::buildRelayRegister(RelayRole::Host, token));

  for (uint32_t guess = 1; guess <= 100; ++guess) {
    viewerEnd.send(wire::buildRelayRegister(RelayRole::Viewer, token + guess));
  }
  viewerEnd.send(wire::buildRelayRegister(RelayRole::Viewer, token));
  viewerEnd.send(asBytes("while it is slowed"));
  EXPECT_EQ(hostEnd.receive(500ms), "");

  // A peer registers again as it punches; one that has stopped guessing soon gets through.
  EXPECT_TRUE(eventually([&] {
    viewerEnd.send(wire::buildRelayRegister(RelayRole::Viewer, token));
    viewerEnd.send(asBytes("input"));
    return hostEnd.receive(200ms) == "input";
  }));
}

}  // namespace
}  // namespace quorvane::test
