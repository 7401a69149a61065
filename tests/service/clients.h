#pragma once

#include <arpa/inet.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>

#include "base/handle.h"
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

/// A bare TCP connection to the service's port, from a loopback address of our choice. Invalid when it
/// is refused.
[[nodiscard]] inline UniqueFd connectTo(const RunningService& service,
                                        const std::string& source = "127.0.0.1") {
  UniqueFd socket(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  const sockaddr_in local{.sin_family = AF_INET, .sin_port = 0, .sin_addr = {inet_addr(source.c_str())}};
  if (bind(socket.get(), reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0) return {};
  const sockaddr_in address{.sin_family = AF_INET,
                            .sin_port = htons(service.port()),
                            .sin_addr = {inet_addr(service.host().c_str())}};
  if (connect(socket.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) return {};
  return socket;
}

inline void sendAll(int socket, std::string_view bytes) {
  ASSERT_EQ(send(socket, bytes.data(), bytes.size(), MSG_NOSIGNAL), std::ssize(bytes));
}

/// Whether the service ends the connection before our patience runs out. Gives what it sent first.
[[nodiscard]] inline std::optional<std::string> untilHangUp(int socket) {
  std::string received;
  const Instant deadline = monotonicNow() + kPatience;
  for (pollfd waiting{.fd = socket, .events = POLLIN}; monotonicNow() < deadline;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - monotonicNow());
    if (poll(&waiting, 1, static_cast<int>(left.count()) + 1) != 1) continue;
    std::array<char, 4096> buffer;
    const ssize_t size = recv(socket, buffer.data(), buffer.size(), 0);
    if (size <= 0) return received;
    received.append(buffer.data(), static_cast<size_t>(size));
  }
  return std::nullopt;
}

/// Sends `bytes` as they are, and gives all that comes back until the service hangs up.
[[nodiscard]] inline std::string rawExchange(const RunningService& service, std::string_view bytes) {
  const UniqueFd socket = connectTo(service);
  sendAll(socket.get(), bytes);
  shutdown(socket.get(), SHUT_WR);
  return untilHangUp(socket.get()).value_or("");
}

/// Whether `reply` carries an error text that starts with a Chinese character.
[[nodiscard]] inline bool explainsInChinese(const json& reply) {
  const auto lead = static_cast<uint8_t>(reply.value("error", "").c_str()[0]);
  return lead >= 0xE4 && lead <= 0xE9;
}

/// A host that upgrades and registers by hand from `source`, and then answers no ping.
inline UniqueFd registerDeafHost(const RunningService& service, const std::string& token,
                                 const std::string& source = "127.0.0.1") {
  UniqueFd socket = connectTo(service, source);
  sendAll(socket.get(),
          "GET /ws HTTP/1.1\r\nHost: service\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
          "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n");
  std::array<char, 512> upgraded{};
  EXPECT_GT(recv(socket.get(), upgraded.data(), upgraded.size() - 1, 0), 0);
  EXPECT_THAT(upgraded.data(), testing::StartsWith("HTTP/1.1 101"));
  const std::string text = registration(token).dump();
  constexpr size_t kShortestWithTwoLengthBytes = 126;
  EXPECT_GE(text.size(), kShortestWithTwoLengthBytes);
  // A final text frame, masked with zeros so that the text stands as it is.
  std::string frame = {'\x81', static_cast<char>(0x80 | kShortestWithTwoLengthBytes),
                       static_cast<char>(text.size() >> 8), static_cast<char>(text.size() & 0xFF)};
  frame += std::string(4, '\0') + text;
  sendAll(socket.get(), frame);
  return socket;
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
  /// Whether the service closes the socket within `limit`; what it says in the meantime is passed over.
  [[nodiscard]] bool closesWithin(Micros limit) {
    const Instant deadline = monotonicNow() + limit;
    for (Instant now = monotonicNow(); now < deadline; now = monotonicNow()) {
      const auto status = socket_.receive(deadline - now).status;
      if (status == platform::WebSocket::Received::Status::kClosed) return true;
      if (status == platform::WebSocket::Received::Status::kTimedOut) return false;
    }
    return false;
  }

 private:
  platform::WebSocket socket_;
};

/// A UDP socket that talks to one port of the service, from a loopback address of our choice.
class DatagramClient {
 public:
  DatagramClient(const RunningService& service, uint16_t port, const std::string& source = "127.0.0.1")
      : socket_(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0)),
        server_{
            .sin_family = AF_INET, .sin_port = htons(port), .sin_addr = {inet_addr(service.host().c_str())}} {
    const sockaddr_in local{.sin_family = AF_INET, .sin_port = 0, .sin_addr = {inet_addr(source.c_str())}};
    EXPECT_EQ(bind(socket_.get(), reinterpret_cast<const sockaddr*>(&local), sizeof local), 0);
    const int buffer = 1 << 20;
    setsockopt(socket_.get(), SOL_SOCKET, SO_RCVBUF, &buffer, sizeof buffer);
  }

  void send(ByteView datagram) const {
    EXPECT_EQ(sendto(socket_.get(), datagram.data(), datagram.size(), 0,
                     reinterpret_cast<const sockaddr*>(&server_), sizeof server_),
              std::ssize(datagram));
  }

  [[nodiscard]] uint16_t localPort() const {
    sockaddr_in local{};
    socklen_t size = sizeof local;
    getsockname(socket_.get(), reinterpret_cast<sockaddr*>(&local), &size);
    return ntohs(local.sin_port);
  }

  /// Empty when nothing comes.
  std::string receive(Micros limit = kPatience) const {
    pollfd waiting{.fd = socket_.get(), .events = POLLIN};
    if (poll(&waiting, 1, static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(limit).count())) !=
        1) {
      return {};
    }
    std::string buffer(65536, '\0');
    sockaddr_in from{};
    socklen_t size = sizeof from;
    const ssize_t got =
        recvfrom(socket_.get(), buffer.data(), buffer.size(), 0, reinterpret_cast<sockaddr*>(&from), &size);
    EXPECT_EQ(from.sin_addr.s_addr, server_.sin_addr.s_addr);
    EXPECT_EQ(from.sin_port, server_.sin_port);
    buffer.resize(static_cast<size_t>(std::max<ssize_t>(got, 0)));
    return buffer;
  }

 private:
  UniqueFd socket_;
  sockaddr_in server_;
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
