#pragma once

#include <gtest/gtest.h>

#include "platform/udp_socket.h"
#include "platform/web_socket.h"
#include "support/service/running_service.h"

namespace quorvane::test {

using nlohmann::json;

inline constexpr const char* kDevice = "123456789";
inline constexpr const char* kDevicePassword = "246810";

[[nodiscard]] inline json with(json message, const json& changes) {
  message.update(changes);
  return message;
}

[[nodiscard]] inline json candidateAt(const std::string& ip) {
  return json::array({{{"ip", ip}, {"port", 23800}, {"v6", false}, {"kind", "lan"}}});
}

[[nodiscard]] inline json registration(const std::string& token) {
  return {{"type", "register"},    {"auth_token", token},
          {"device_id", kDevice},  {"password", kDevicePassword},
          {"device_name", "书房"}, {"platform", "macos"},
          {"pub_key", "host key"}, {"nat_type", "cone"},
          {"port_step", 0},        {"candidates", candidateAt("192.168.1.5")}};
}

[[nodiscard]] inline json pairRequest(const json& credentials) {
  return with({{"type", "pair"},
               {"auth_token", ""},
               {"device_id", kDevice},
               {"password", ""},
               {"pub_key", "viewer key"},
               {"nat_type", "symmetric"},
               {"port_step", -2},
               {"candidates", candidateAt("10.0.0.9")}},
              credentials);
}

/// Whether `reply` carries an error text that starts with a Chinese character.
[[nodiscard]] inline bool explainsInChinese(const json& reply) {
  const auto lead = static_cast<uint8_t>(reply.value("error", "").c_str()[0]);
  return lead >= 0xE4 && lead <= 0xE9;
}

/// A WebSocket to the service that speaks JSON.
class SignalingClient {
 public:
  explicit SignalingClient(const RunningService& service) {
    if (!socket_.connect(service.signalingUrl(), kPatience)) throw std::runtime_error(socket_.error());
  }

  void sendText(std::string text) { socket_.send(std::move(text)); }
  void send(const json& message) { sendText(message.dump()); }
  json receive() { return json::parse(socket_.receive(kPatience).text); }
  json ask(const json& message) {
    send(message);
    return receive();
  }

  /// Waits until the service has handled all that was sent. False when it had sent us something.
  [[nodiscard]] bool isQuiet() { return ask({{"type", "unknown"}}).at("type") == "error"; }
  [[nodiscard]] bool getsClosed() {
    return socket_.receive(kPatience).status == platform::WebSocket::Received::Status::kClosed;
  }

 private:
  platform::WebSocket socket_;
};

/// A UDP socket that talks to one port of the service.
class DatagramClient {
 public:
  DatagramClient(const RunningService& service, uint16_t port)
      : server_(platform::SocketAddress::parse(service.host(), port).value()) {}

  [[nodiscard]] uint16_t localPort() const { return socket_.localPort(); }
  void send(ByteView datagram) const { socket_.send(datagram, server_); }

  /// Empty when nothing comes.
  std::string receive(Micros limit = kPatience) const {
    Bytes buffer(2048);
    const auto datagram = socket_.receive(buffer, limit);
    if (!datagram) return {};
    EXPECT_EQ(datagram->from.toString(), server_.toString());
    return std::string(asText(datagram->bytes));
  }

 private:
  platform::UdpSocket socket_ = platform::UdpSocket::open().value();
  platform::SocketAddress server_;
};

/// A service with one account, whose device is online.
class ServiceWithHost : public testing::Test {
 protected:
  ServiceWithHost() {
    host.send(registration(owner));
    EXPECT_TRUE(host.isQuiet());
  }

  json pair(const json& credentials) { return SignalingClient(service).ask(pairRequest(credentials)); }
  ServiceReply createLink(const std::string& token) {
    return service.call("POST", "/api/v1/assist-links", token,
                        {{"device_id", kDevice}, {"require_confirm", true}});
  }

  RunningService service;
  const std::string owner = service.signUp();
  SignalingClient host{service};
};

}  // namespace quorvane::test
