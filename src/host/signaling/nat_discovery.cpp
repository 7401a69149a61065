#include "host/signaling/nat_discovery.h"

#include "base/text.h"
#include "platform/name_lookup.h"

namespace quorvane::host {
namespace {

constexpr Micros kLookupLimit = 450ms;
constexpr Micros kStartUpAnswerLimit = 650ms;
constexpr Micros kRuntimeAnswerLimit = 550ms;

}  // namespace

NatDiscovery::NatDiscovery(const platform::UdpSocket& socket, std::vector<StunServer> servers, LogSink log)
    : socket_(socket), servers_(std::move(servers)), log_(std::move(log)) {}

void NatDiscovery::discoverNatAndCandidates(const std::stop_token& stop) {
  sendRequests(stop, /*repeatsCount=*/true);

  const std::stop_callback onStop(stop, [this] { socket_.wake(); });
  const Instant deadline = monotonicNow() + kStartUpAnswerLimit;
  std::array<uint8_t, 512> buffer;
  while (isWaitingForAnswers() && !stop.stop_requested() && monotonicNow() < deadline) {
    if (const auto datagram = socket_.receive(buffer, deadline - monotonicNow())) {
      handleRuntimeStunResponse(datagram->bytes);
    }
  }
  log_("STUN", conclude());
}

void NatDiscovery::refreshCandidatesRuntime(const std::stop_token& stop) {
  sendRequests(stop, /*repeatsCount=*/false);
  {
    std::unique_lock lock(mutex_);
    answered_.wait_for(lock, stop, kRuntimeAnswerLimit, [this] { return pending_.empty(); });
  }
  log_("STUN", "Runtime refresh | " + conclude());
}

void NatDiscovery::handleRuntimeStunResponse(ByteView datagram) {
  const std::lock_guard lock(mutex_);
  for (auto txId = pending_.begin(); txId != pending_.end(); ++txId) {
    if (auto mapping = wire::parseStunResponseIpv4(datagram, *txId)) {
      if (repeatsCount_) {
        mappings_.push_back(std::move(*mapping));
      } else {
        wire::addCandidate(mappings_, std::move(*mapping));
      }
      pending_.erase(txId);
      answered_.notify_all();
      return;
    }
  }
}

Reachability NatDiscovery::reachability() const {
  const std::lock_guard lock(mutex_);
  return reachability_;
}

void NatDiscovery::sendRequests(const std::stop_token& stop, bool repeatsCount) {
  {
    const std::lock_guard lock(mutex_);
    repeatsCount_ = repeatsCount;
  }
  std::vector<platform::NameLookup> lookups;
  for (const StunServer& server : servers_) lookups.emplace_back(server.host, server.port);

  const Instant deadline = monotonicNow() + kLookupLimit;
  for (const platform::NameLookup& lookup : lookups) {
    // Only IPv4 mappings are read, so a server asked over IPv6 would answer in vain.
    const auto addresses = lookup.wait(deadline, stop);
    const auto server = std::ranges::find(addresses, false, &platform::SocketAddress::isV6);
    if (server == addresses.end()) continue;

    const wire::StunRequest request = wire::buildStunRequest();
    {
      const std::lock_guard lock(mutex_);
      pending_.push_back(request.txId);
    }
    socket_.sendPatiently(request.bytes, *server);
  }
}

bool NatDiscovery::isWaitingForAnswers() const {
  const std::lock_guard lock(mutex_);
  return !pending_.empty();
}

std::string NatDiscovery::conclude() {
  auto local = gatherLocalCandidates(platform::listInterfaceAddresses(), socket_.localPort());

  const std::lock_guard lock(mutex_);
  pending_.clear();
  reachability_.candidates = std::move(local);
  reachability_.addMappings(std::exchange(mappings_, {}));
  return concat("NAT=", reachability_.natType, " step=", reachability_.portStep,
                " candidates=", reachability_.candidates.size());
}

}  // namespace quorvane::host
