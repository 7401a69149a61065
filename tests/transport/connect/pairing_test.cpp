#include "transport/connect/pairing.h"

#include <gmock/gmock.h>
#include <nlohmann/json.hpp>

namespace quorvane::transport {
namespace {

using nlohmann::json;

TEST(Pairing, TheRequestNamesAnAssistTokenOnlyWhenThereIsOne) {
  PairRequest request{
      {"123456789", "", "account"}, "KEY", {"symmetric", -2}, {{"10.0.0.5", 7, false, "lan"}}};
  EXPECT_EQ(json::parse(request.serialize().value()), json::parse(R"({
    "type": "pair", "auth_token": "account", "device_id": "123456789", "password": "", "pub_key": "KEY",
    "nat_type": "symmetric", "port_step": -2,
    "candidates": [{"ip": "10.0.0.5", "port": 7, "v6": false, "kind": "lan"}]})"));
  request.credentials.assistToken = "assist";
  EXPECT_EQ(json::parse(request.serialize().value())["assist_token"], "assist");
}

TEST(Pairing, AReplyKeepsWhatIsUsable) {
  const auto reply = PairReply::parse(R"({
    "type": "peer_candidates", "session_token": 4294967295, "port_step": "2", "relay_port": 70000,
    "relay_max_kbps": -1e300, "pub_key": "KEY",
    "candidates": [7, {"port": 1}, {"ip": "10.0.0.1", "port": 0}, {"ip": "2001:db8::1", "port": 9}]})");
  EXPECT_EQ(reply.error, std::nullopt);
  EXPECT_EQ(reply.token, 0xFFFFFFFF);
  EXPECT_EQ(reply.peerNat, NatProfile{});
  EXPECT_EQ(reply.relayPort, 65535);
  EXPECT_EQ(reply.relayMaxKbps, 0_kbps);
  EXPECT_THAT(reply.candidates, testing::ElementsAre(wire::CandidateEndpoint{"2001:db8::1", 9, true, "lan"}));
}

TEST(Pairing, EveryOtherReplyBecomesATextForTheUser) {
  const std::pair<const char*, const char*> cases[] = {
      {R"({"type": "pair_error", "error": "密码错误"})", "密码错误"},
      {R"({"type": "auth_error"})", "配对失败"},
      {R"({"type": "hello"})", "未知信令响应"},
      {R"({"type": 1})", "信令返回格式错误"},
      {R"(["type"])", "信令返回格式错误"},
      {"<html>", "信令返回格式错误"}};
  for (const auto& [message, text] : cases) EXPECT_EQ(PairReply::parse(message).error, text) << message;
}

TEST(Pairing, ARequestThatCannotBeSentFailsAtOnce) {
  EXPECT_EQ(pairViaSignaling("not a url", {}, {}).error, "信令地址无效");
  EXPECT_EQ(pairViaSignaling("ws://127.0.0.1:1/ws", {{.password = "\xFF"}}, {}).error, "信令序列化失败");
}

}  // namespace
}  // namespace quorvane::transport
