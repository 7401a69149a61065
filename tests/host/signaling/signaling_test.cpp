#include <gmock/gmock.h>
#include <nlohmann/json.hpp>

#include "host/signaling/offer_gate.h"
#include "host/signaling/policy_loader.h"
#include "host/signaling/signaling_client.h"
#include "support/inbox.h"
#include "support/temp_folder.h"
#include "support/web/scripted_web_server.h"

namespace quorvane::host {
namespace {

using nlohmann::json;
using testing::ElementsAre;
using wire::CandidateEndpoint;

LogSink into(test::Inbox<std::string>& lines) {
  return [&lines](std::string_view, std::string_view message) { lines.add(std::string(message)); };
}

TEST(PeerOffer, ClampsNumbersAndDropsUnusableCandidates) {
  const PeerOffer offer = parsePeerOffer(json::parse(R"({
      "session_token": 4000000000, "relay_port": 70000, "relay_max_kbps": -1, "pub_key": 5,
      "permission_scope": "  VIEW_ONLY\n", "candidates": [
        {"ip": "2001:db8::1", "port": 9}, {"ip": "10.0.0.1", "port": 0}, {"ip": 1, "port": 9}, 7]})"));
  EXPECT_EQ(offer.token, 4'000'000'000u);
  EXPECT_EQ(offer.relayPort, 65535);
  EXPECT_EQ(offer.relayMaxKbps.value, 0u);
  EXPECT_EQ(offer.peerPub, "");
  EXPECT_TRUE(offer.isViewOnly);
  EXPECT_THAT(offer.peers, ElementsAre(CandidateEndpoint{"2001:db8::1", 9, true, "lan"}));
}

TEST(SignalingClient, HandsOnOffersSkipsJunkAndRegistersAgainAfterADrop) {
  test::Inbox<std::string> sent;
  test::Inbox<std::string> lines;
  test::Inbox<uint32_t> tokens;
  const test::ScriptedWebServer service({.onSocket = [&](const test::WebPeer& host) {
    sent.add(host.read().value_or(""));
    for (const char* text : {"{", "[]", R"({"type": 1})", R"({"type": "peer_pair", "session_token": 7})"})
      host.write(text);
    sent.add(host.read().value_or(""));
  }});
  SignalingClient client({.url = service.url("ws"),
                          .identity = {.deviceId = "123"},
                          .reachability = [] { return Reachability{.natType = "cone"}; },
                          .onRegistered = [] {},
                          .onOffer = [&](const PeerOffer& offer) { tokens.add(offer.token); },
                          .retryPause = 1ms},
                         into(lines));
  ASSERT_TRUE(tokens.waitFor(1));
  EXPECT_THAT(tokens.all(), ElementsAre(7u));
  client.sendSignalingCandidateUpdate();

  ASSERT_TRUE(sent.waitFor(3));
  const std::vector<std::string> messages = sent.all();
  EXPECT_THAT(messages[0], testing::HasSubstr(R"("device_id":"123")"));
  EXPECT_EQ(messages[1], R"({"candidates":[],"nat_type":"cone","port_step":0,"type":"update_candidates"})");
  EXPECT_EQ(messages[2], messages[0]);
}

TEST(OfferGate, AdmitsOnlyOnApprovalAndNeverLogsTheToken) {
  using enum platform::ConfirmationResult;
  for (const platform::ConfirmationResult answer : {Approved, Refused, TimedOut, NotShown}) {
    test::Inbox<std::string> lines;
    bool admitted = false;
    OfferGate([&](const auto&, const auto&) { return answer; }, [&](const PeerOffer&) { admitted = true; },
              into(lines))
        .handlePeerPair({.token = 123456789, .requireConfirm = true});
    EXPECT_EQ(admitted, answer == Approved);
    EXPECT_EQ(lines.all().size(), 2u);
    EXPECT_THAT(lines.all(), testing::Each(testing::Not(testing::HasSubstr("123456789"))));
  }
}

TEST(PolicyLoader, OnlyAGoodReplyReplacesTheCache) {
  const test::TempFolder folder;
  const auto cache = folder.path() / "policy.json";
  const std::string good =
      R"({"remote_policy": {"transport": {"cwnd_min_kb": 1000, "cwnd_bdp_multiplier": 0.5}}})";
  const std::vector<test::WebReply> bad{{200, "<html>"}, {500, "{}"}, {200, "{}" + std::string(40'000, ' ')}};
  for (const test::WebReply& reply : bad) {
    test::writeFile(cache, good);
    const test::ScriptedWebServer service({.onRequest = [&](const test::WebRequest&) { return reply; }});
    PolicyLoader loader(
        service.url("ws"), cache, [](const MacRemotePolicy&) {}, [](auto, auto) {});
    loader.refreshRemotePolicyAsync();
    EXPECT_FALSE(test::eventually([&] { return test::readFile(cache) != good; }, 300ms));
  }

  test::Inbox<std::string> lines;
  const test::ScriptedWebServer service({.onRequest = [](const test::WebRequest&) {
    return test::WebReply{200, "{}"};
  }});
  PolicyLoader loader(
      service.url("ws"), cache, [](const MacRemotePolicy&) {}, into(lines));
  const auto fetched = [&] { return test::readFile(cache) == "{}"; };
  ASSERT_TRUE(test::eventually([&] {
    loader.refreshRemotePolicyAsync();
    return test::eventually(fetched, 3s);
  }));
  EXPECT_EQ(lines.all().front(),
            "Loaded policy v1 (cached, lan_hs=2, cwnd=256KB*1.0, cold_guard=2000ms, fec_brk=36.0%)");
  EXPECT_TRUE(test::eventually([&] {
    return std::ranges::count(lines.all(),
                              "Loaded policy v1 (remote, lan_hs=2, cwnd=64KB*1.8, "
                              "cold_guard=2000ms, fec_brk=36.0%)") > 0;
  }));
  EXPECT_EQ(remotePolicyUrl("wss://a.test:8443/ws"),
            "https://a.test:8443/api/v1/client/capabilities?platform=linux");
  EXPECT_EQ(remotePolicyUrl("ws://a.test/ws?x=1"), "http://a.test/api/v1/client/capabilities?platform=linux");
}

}  // namespace
}  // namespace quorvane::host
