#pragma once

#include <gmock/gmock.h>

#include "transport/connect/peer_routes.h"
#include "wire/relay_register.h"

namespace quorvane::transport {

inline constexpr uint32_t kToken = 0x1234ABCD;

inline platform::SocketAddress at(std::string_view ip, uint16_t port) {
  return platform::SocketAddress::parse(ip, port).value();
}

inline const auto kLanHost = at("192.168.1.20", 23800);
inline const auto kPublicHost = at("203.0.113.7", 40000);
inline const auto kRelay = at("198.51.100.1", 23900);
inline const auto kStranger = at("192.168.1.66", 5000);

inline Bytes probe(wire::PacketType type, uint32_t token = kToken) {
  return wire::PacketHeader{.type = type, .seq = 1, .frameId = token}.build(wire::u32Payload(token));
}

/// A packet as the holder of these keys sends it.
inline Bytes sealedBy(wire::SessionCrypto& keys, const wire::PacketHeader& header, ByteView payload = {}) {
  wire::DatagramBuffer buffer;
  return toBytes(keys.sealPacketNextSeq(header, payload, buffer).value().bytes);
}

/// A viewer's link in simulated time, with the host's keys and a record of all that it sent.
struct RecordedLink {
  struct Sent {
    Bytes bytes;
    platform::SocketAddress to;
    Instant when;
  };

  void pair() {
    EXPECT_TRUE(link.activate(hostKeys.publicKeyBase64(), kToken));
    EXPECT_TRUE(hostKeys.activate(link.publicKeyBase64(), kToken));
  }

  [[nodiscard]] std::vector<Sent> sentOf(wire::PacketType type) const {
    std::vector<Sent> found;
    for (const Sent& datagram : sent) {
      const auto header = wire::PacketHeader::parse(datagram.bytes);
      if (header && header->type == type) found.push_back(datagram);
    }
    return found;
  }

  [[nodiscard]] std::vector<platform::SocketAddress> destinationsOf(wire::PacketType type) const {
    std::vector<platform::SocketAddress> addresses;
    for (const Sent& datagram : sentOf(type)) addresses.push_back(datagram.to);
    return addresses;
  }

  /// When the viewer registered with the relay, counted from the start.
  [[nodiscard]] std::vector<Micros> registrations() const {
    std::vector<Micros> times;
    for (const Sent& datagram : sent) {
      if (datagram.to == kRelay && wire::RelayRegister::parse(datagram.bytes))
        times.push_back(datagram.when - start);
    }
    return times;
  }

  const Instant start{1000s};
  Instant now = start;
  std::vector<Sent> sent;
  wire::HostSessionCrypto hostKeys;
  PeerLink link{[this](ByteView bytes, const auto& to) {
                  sent.push_back({toBytes(bytes), to, now});
                },
                [this] { return now; }};
  PeerRoutes routes =
      PeerRoutes::resolve(std::vector<wire::CandidateEndpoint>{{"203.0.113.7", 40000, false, "srflx"},
                                                               {"192.168.1.20", 23800, false, "lan"}},
                          "198.51.100.1", 23900);
};

}  // namespace quorvane::transport
