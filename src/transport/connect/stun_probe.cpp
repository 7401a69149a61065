#include "transport/connect/stun_probe.h"

namespace quorvane::transport {
namespace {

constexpr size_t kMostServers = 4;
constexpr size_t kLeadingPublicServers = 3;
constexpr size_t kMappingsToClassify = 2;
constexpr int kRounds = 2;
constexpr Micros kRoundLength = 360ms;

}  // namespace

std::vector<StunServer> chooseStunServers(std::span<const std::string> publicHosts,
                                          std::string_view signalingHost, const StunServer& given) {
  std::vector<StunServer> servers;
  const auto add = [&](std::string_view host, uint16_t port) {
    if (!host.empty() && port != 0 && servers.size() < kMostServers)
      servers.push_back({std::string(host), port});
  };
  const size_t leading = std::min(publicHosts.size(), kLeadingPublicServers);
  for (const auto& host : publicHosts.first(leading)) add(host, wire::kStunPort);
  add(signalingHost, wire::kStunPort);
  add(signalingHost, wire::kStunAlternatePort);
  add(given.host, given.port);
  for (const auto& host : publicHosts.subspan(leading)) add(host, wire::kStunPort);
  return servers;
}

StunProbe::StunProbe(std::span<const platform::SocketAddress> servers, DatagramSender send)
    : send_(std::move(send)) {
  for (const auto& server : servers) unanswered_.push_back({server, wire::buildStunRequest()});
}

bool StunProbe::advance(Instant now) {
  if (ipv4Mappings_.size() >= kMappingsToClassify) return false;
  if (now < roundEnd_) return true;
  if (rounds_ == kRounds) return false;
  for (const auto& pending : unanswered_) send_(pending.request.bytes, pending.server);
  ++rounds_;
  roundEnd_ = now + kRoundLength;
  return true;
}

void StunProbe::onDatagram(ByteView datagram) {
  for (auto pending = unanswered_.begin(); pending != unanswered_.end(); ++pending) {
    const auto mapping = wire::parseStunResponse(datagram, pending->request.txId);
    if (!mapping) continue;
    if (!mapping->v6) ipv4Mappings_.push_back(*mapping);
    wire::addCandidate(candidates_, *mapping);
    unanswered_.erase(pending);
    return;
  }
}

}  // namespace quorvane::transport
