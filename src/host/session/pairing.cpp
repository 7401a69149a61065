#include "host/session/pairing.h"

#include "base/text.h"
#include "base/url.h"
#include "host/signaling/peer_offer.h"

namespace quorvane::host {
namespace {

using platform::SocketAddress;

/// Proxy and tunnel tools answer name queries with placeholders from 198.18.0.0/15.
bool isFakeIp(std::string_view ip) {
  return ip.starts_with("198.18.") || ip.starts_with("198.19.");
}

std::optional<SocketAddress> chooseRelay(const PeerOffer& offer, std::string_view signalingUrl) {
  if (offer.relayPort == 0) return std::nullopt;
  if (!offer.relayIpHint.empty() && !isFakeIp(offer.relayIpHint))
    return SocketAddress::resolve(offer.relayIpHint, offer.relayPort);
  const auto signaling = Url::parse(signalingUrl);
  return signaling ? SocketAddress::resolve(signaling->host, offer.relayPort) : std::nullopt;
}

}  // namespace

Pairing resolvePairing(const PeerOffer& offer, std::string_view signalingUrl, const LogSink& log) {
  Pairing pairing{.grant = {.token = offer.token,
                            .peerPubKey = offer.peerPub,
                            .relayMax = offer.relayMaxKbps,
                            .viewOnly = offer.isViewOnly},
                  .peers = {},
                  .relay = chooseRelay(offer, signalingUrl)};
  for (const auto& peer : offer.peers) {
    if (const auto address = SocketAddress::resolve(peer.ip, peer.port)) pairing.peers.push_back(*address);
  }

  if (pairing.relay && isFakeIp(pairing.relay->ip())) {
    log("Relay", concat("Only Fake-IP resolved under proxy/TUN -> allowing proxied UDP relay fallback (",
                        pairing.relay->toString(), ")"));
  }
  log("P2P",
      concat("Punching towards ", offer.peers.size(), " peer candidates (token=", maskedToken(offer.token),
             ", relayPort=", offer.relayPort, ", e2ee=", !offer.peerPub.empty(), ")"));
  return pairing;
}

}  // namespace quorvane::host
