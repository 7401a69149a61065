#include "support/netns/packet_capture.h"

#include <arpa/inet.h>
#include <linux/if_ether.h>
#include <linux/if_packet.h>
#include <net/if.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "support/netns/network_lab.h"

namespace quorvane::test {
namespace {

constexpr size_t kIpv4HeaderMin = 20;
constexpr size_t kUdpHeader = 8;
constexpr uint8_t kUdp = 17;
constexpr int kPollMillis = 50;

int openCapture(const std::string& namespaceName, const std::string& device) {
  const InsideNamespace inside(namespaceName);
  const int fd = socket(AF_PACKET, SOCK_DGRAM | SOCK_CLOEXEC, htons(ETH_P_ALL));
  if (fd < 0) throw std::runtime_error("cannot open a packet socket");
  const sockaddr_ll address{.sll_family = AF_PACKET,
                            .sll_protocol = htons(ETH_P_ALL),
                            .sll_ifindex = int(if_nametoindex(device.c_str()))};
  if (address.sll_ifindex == 0 ||
      bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    close(fd);
    throw std::runtime_error("cannot capture on " + device);
  }
  return fd;
}

}  // namespace

struct PacketCapture::State {
  int fd = -1;
  std::atomic<bool> stopping = false;
  mutable std::mutex mutex;
  std::vector<Bytes> packets;
  std::thread reader;

  void read() {
    Bytes buffer(65536);
    while (!stopping) {
      pollfd ready{.fd = fd, .events = POLLIN};
      if (poll(&ready, 1, kPollMillis) <= 0) continue;
      const ssize_t size = recv(fd, buffer.data(), buffer.size(), 0);
      if (size <= 0) continue;
      const std::scoped_lock lock(mutex);
      packets.emplace_back(buffer.begin(), buffer.begin() + size);
    }
  }
};

PacketCapture::PacketCapture(const std::string& namespaceName, const std::string& device)
    : state_(std::make_unique<State>()) {
  state_->fd = openCapture(namespaceName, device);
  state_->reader = std::thread([state = state_.get()] { state->read(); });
}

PacketCapture::~PacketCapture() {
  stop();
  close(state_->fd);
}

void PacketCapture::stop() {
  state_->stopping = true;
  if (state_->reader.joinable()) state_->reader.join();
}

Bytes PacketCapture::allBytes() const {
  const std::scoped_lock lock(state_->mutex);
  Bytes all;
  for (const Bytes& packet : state_->packets) all.insert(all.end(), packet.begin(), packet.end());
  return all;
}

std::vector<Bytes> PacketCapture::datagramsTo(const std::string& ip, uint16_t port) const {
  in_addr wanted{};
  if (inet_pton(AF_INET, ip.c_str(), &wanted) != 1) throw std::invalid_argument("not an IPv4 address: " + ip);
  return payloads(&wanted, port);
}

std::vector<Bytes> PacketCapture::datagrams() const {
  return payloads(nullptr, 0);
}

std::vector<Bytes> PacketCapture::payloads(const in_addr* ip, uint16_t port) const {
  const std::scoped_lock lock(state_->mutex);
  std::vector<Bytes> datagrams;
  for (const Bytes& packet : state_->packets) {
    if (packet.size() < kIpv4HeaderMin || packet[0] >> 4 != 4 || packet[9] != kUdp) continue;
    const size_t headerSize = (packet[0] & 0x0F) * 4u;
    if (packet.size() < headerSize + kUdpHeader) continue;
    if (ip != nullptr && (std::memcmp(&packet[16], ip, 4) != 0 ||
                          (packet[headerSize + 2] << 8 | packet[headerSize + 3]) != port)) {
      continue;
    }
    datagrams.emplace_back(packet.begin() + long(headerSize + kUdpHeader), packet.end());
  }
  return datagrams;
}

}  // namespace quorvane::test
