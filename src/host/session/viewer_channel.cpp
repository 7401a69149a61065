#include "host/session/viewer_channel.h"

#include "wire/candidate.h"

namespace quorvane::host {

bool isPrivateLanIp(std::string_view ip) {
  return wire::isPrivateIpv4(ip) || ip.starts_with("127.");
}

ViewerRoute ViewerRoute::to(const platform::SocketAddress& address,
                            const std::optional<platform::SocketAddress>& relay) {
  if (address == relay) return {address, PathClass::Relay};
  return {address, isPrivateLanIp(address.ip()) ? PathClass::Lan : PathClass::Wan};
}

std::optional<ViewerRoute> ViewerChannel::route() const {
  const std::lock_guard lock(mutex_);
  return route_;
}

void ViewerChannel::setRoute(const std::optional<ViewerRoute>& route) {
  const std::lock_guard lock(mutex_);
  route_ = route;
}

void ViewerChannel::close() {
  setRoute(std::nullopt);
  crypto_.reset();
}

std::optional<uint32_t> ViewerChannel::send(const wire::PacketHeader& header, ByteView payload,
                                            const platform::SocketAddress& to) {
  wire::DatagramBuffer buffer;
  const auto packet = crypto_.sealPacketNextSeq(header, payload, buffer);
  if (!packet || !packet->sealed) return std::nullopt;
  sink_.sendRaw(packet->bytes, to);
  return packet->seq;
}

}  // namespace quorvane::host
