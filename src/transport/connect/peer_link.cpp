#include "transport/connect/peer_link.h"

#include "base/text.h"
#include "wire/relay_register.h"

namespace quorvane::transport {

std::string Path::endpoint() const {
  return ip.empty() ? "" : concat(ip, ":", address.port());
}

bool PeerLink::activate(std::string_view hostKeyBase64, uint32_t sessionToken) {
  if (sessionToken == 0 || !crypto_.activate(hostKeyBase64, sessionToken)) return false;
  const std::scoped_lock lock(mutex_);
  sessionToken_ = sessionToken;
  return true;
}

uint32_t PeerLink::sessionToken() const {
  const std::scoped_lock lock(mutex_);
  return sessionToken_;
}

Path PeerLink::path() const {
  const std::scoped_lock lock(mutex_);
  return path_;
}

void PeerLink::setPath(Path path) {
  const std::scoped_lock lock(mutex_);
  path_ = std::move(path);
}

void PeerLink::close() {
  const std::scoped_lock lock(mutex_);
  closed_ = true;
}

std::optional<platform::SocketAddress> PeerLink::destination() const {
  const std::scoped_lock lock(mutex_);
  if (closed_ || path_.score == 0) return std::nullopt;
  return path_.address;
}

void PeerLink::sendControlPacket(wire::PacketType type, ByteView payload) {
  // The path is read first: a paired session has one only once its keys are active.
  const auto to = destination();
  if (!to) return;
  wire::DatagramBuffer buffer;
  const wire::PacketHeader header{.type = type, .timestampUs = toTimestampUs(clock_())};
  if (const auto packet = crypto_.sealPacketNextSeq(header, payload, buffer)) send_(packet->bytes, *to);
}

Bytes PeerLink::buildProbe(wire::PacketType type) {
  const uint32_t token = sessionToken();
  const wire::PacketHeader header{
      .type = type, .seq = crypto_.nextPlainSeq(), .frameId = token, .timestampUs = toTimestampUs(clock_())};
  return header.build(wire::u32Payload(token));
}

void PeerLink::sendRaw(ByteView datagram, const platform::SocketAddress& to) const {
  send_(datagram, to);
}

void PeerLink::sendThroughRelay(ByteView probe, const platform::SocketAddress& relay) const {
  send_(wire::buildRelayRegister(wire::RelayRole::Viewer, sessionToken()), relay);
  send_(probe, relay);
}

bool PeerLink::ownsProbe(const wire::PacketHeader& header, ByteView datagram) const {
  ByteReader payload(datagram.subspan(wire::PacketHeader::kSize));
  const uint32_t claimed = payload.remaining() >= sizeof(uint32_t) ? payload.u32() : header.frameId;
  const uint32_t token = sessionToken();
  return token == 0 || claimed == token;
}

}  // namespace quorvane::transport
