#pragma once

#include <netinet/in.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/bytes.h"

namespace quorvane::test {

/// Records every packet that crosses one interface of a network namespace, both ways, from the IP
/// header on, until it is stopped or destroyed. Any thread.
class PacketCapture {
 public:
  PacketCapture(const std::string& namespaceName, const std::string& device);
  ~PacketCapture();

  void stop();
  /// Every packet so far, one after the other.
  [[nodiscard]] Bytes allBytes() const;
  /// The payloads of the UDP datagrams that went to this IPv4 address and port.
  [[nodiscard]] std::vector<Bytes> datagramsTo(const std::string& ip, uint16_t port) const;
  /// The payloads of all the IPv4 UDP datagrams, either way.
  [[nodiscard]] std::vector<Bytes> datagrams() const;

 private:
  struct State;
  /// The payloads of the IPv4 UDP datagrams to `ip` and `port`, or of all of them without.
  [[nodiscard]] std::vector<Bytes> payloads(const in_addr* ip, uint16_t port) const;

  std::unique_ptr<State> state_;
};

}  // namespace quorvane::test
