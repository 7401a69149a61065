#include "transport/connect/pairing.h"

#include <nlohmann/json.hpp>

#include "base/url.h"
#include "platform/web_socket.h"

namespace quorvane::transport {
namespace {

using nlohmann::json;

constexpr Micros kConnectTimeout = 6s;
constexpr Micros kExchangeTimeout = 7s;

PairReply failure(std::string text) {
  PairReply reply;
  reply.error = std::move(text);
  return reply;
}

std::optional<std::string> textAt(const json& object, const char* key) {
  const auto value = object.find(key);
  if (value == object.end() || !value->is_string()) return std::nullopt;
  return value->get<std::string>();
}

/// 0 for anything but a number. The bound keeps the conversion defined.
int64_t integerAt(const json& object, const char* key) {
  constexpr double kBound = 1e15;
  const auto value = object.find(key);
  if (value == object.end() || !value->is_number()) return 0;
  return static_cast<int64_t>(std::clamp(value->get<double>(), -kBound, kBound));
}

std::vector<wire::CandidateEndpoint> candidatesOf(const json& reply) {
  std::vector<wire::CandidateEndpoint> candidates;
  const auto list = reply.find("candidates");
  if (list == reply.end() || !list->is_array()) return candidates;
  for (const json& entry : *list) {
    const auto ip = textAt(entry, "ip");
    const auto port = static_cast<uint16_t>(integerAt(entry, "port"));
    if (!ip || port == 0) continue;
    const auto flag = entry.find("v6");
    const bool v6 = flag != entry.end() && flag->is_boolean() ? flag->get<bool>() : ip->find(':') != ip->npos;
    candidates.push_back({*ip, port, v6, textAt(entry, "kind").value_or("lan")});
  }
  return candidates;
}

}  // namespace

std::optional<std::string> PairRequest::serialize() const {
  json message = {{"type", "pair"},
                  {"auth_token", credentials.authToken},
                  {"device_id", credentials.deviceId},
                  {"password", credentials.password},
                  {"pub_key", publicKey},
                  {"nat_type", nat.type},
                  {"port_step", nat.portStep},
                  {"candidates", wire::candidatesToJson(candidates)}};
  if (!credentials.assistToken.empty()) message["assist_token"] = credentials.assistToken;
  try {
    return message.dump();
  } catch (const json::type_error&) {
    return std::nullopt;
  }
}

PairReply PairReply::parse(std::string_view message) {
  const json reply = json::parse(message, nullptr, /*allow_exceptions=*/false);
  const auto type = textAt(reply, "type");
  if (!type) return failure("信令返回格式错误");
  if (type == "pair_error" || type == "auth_error") {
    return failure(textAt(reply, "error").value_or(std::string(kPairingFailedText)));
  }
  if (type != "peer_pair" && type != "peer_candidates") return failure("未知信令响应");
  return {.token = static_cast<uint32_t>(integerAt(reply, "session_token")),
          .peerNat = {textAt(reply, "nat_type").value_or("unknown"),
                      saturate<int>(integerAt(reply, "port_step"))},
          .relayPort = saturate<uint16_t>(integerAt(reply, "relay_port")),
          .relayMaxKbps = {saturate<uint32_t>(integerAt(reply, "relay_max_kbps"))},
          .peerPubKey = textAt(reply, "pub_key").value_or(""),
          .candidates = candidatesOf(reply),
          .error = std::nullopt};
}

PairReply pairViaSignaling(std::string_view wsUrl, const PairRequest& request, const std::stop_token& stop) {
  using Status = platform::WebSocket::Received::Status;
  if (!Url::parse(wsUrl)) return failure("信令地址无效");
  const auto message = request.serialize();
  if (!message) return failure("信令序列化失败");

  const Instant deadline = monotonicNow() + kExchangeTimeout;
  platform::WebSocket socket;
  const std::stop_callback cancelOnStop(stop, [&] { socket.cancel(); });
  if (!socket.connect(wsUrl, kConnectTimeout) || !socket.send(*message)) {
    return failure("信令连接失败: " + socket.error());
  }
  const auto received = socket.receive(std::max(deadline - monotonicNow(), 0us));
  if (received.status == Status::kTimedOut) return failure("配对失败，请检查设备码或密码");
  if (received.status == Status::kClosed) return failure("等待配对超时: " + socket.error());
  return PairReply::parse(received.text);
}

}  // namespace quorvane::transport
