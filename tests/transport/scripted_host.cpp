#include "transport/scripted_host.h"

#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core/buffers_to_string.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/websocket.hpp>

#include "base/text.h"

namespace quorvane::transport {

using boost::asio::ip::tcp;
using nlohmann::json;

struct ScriptedSignaling::Server {
  void serve(const Script& script, Recording<json>& requests) {
    while (!stopping) {
      boost::beast::websocket::stream<tcp::socket> peer(acceptor.accept());
      boost::beast::flat_buffer message;
      try {
        peer.accept();
        peer.read(message);
        const json request = json::parse(boost::beast::buffers_to_string(message.data()));
        requests.add(request);
        const auto reply = script(request);
        if (reply && reply->is_null()) {
          peer.close(boost::beast::websocket::close_code::normal);
          continue;
        }
        if (reply) peer.write(boost::asio::buffer(reply->dump()));
        peer.read(message);
      } catch (const boost::system::system_error&) {
        // The caller hung up, which is how every exchange ends.
      }
    }
  }

  boost::asio::io_context context;
  tcp::acceptor acceptor{context, {boost::asio::ip::address_v4::loopback(), 0}};
  const tcp::endpoint endpoint = acceptor.local_endpoint();
  std::atomic<bool> stopping = false;
  std::jthread thread;
};

ScriptedSignaling::ScriptedSignaling(Script script) : server_(std::make_unique<Server>()) {
  server_->thread = std::jthread([this, script = std::move(script)] { server_->serve(script, requests); });
}

ScriptedSignaling::~ScriptedSignaling() {
  server_->stopping = true;
  tcp::socket(server_->context).connect(server_->endpoint);  // Ends the wait for a caller.
  server_->thread.join();
}

PairedTarget ScriptedSignaling::target() const {
  return {.signalingUrl = concat("ws://127.0.0.1:", server_->endpoint.port(), "/ws"),
          .credentials = {"123456789", "secret", "account", "assist"}};
}

json ScriptedHost::pair(const json& request) {
  const uint32_t token = nextToken_++;
  EXPECT_TRUE(keys_.activate(request["pub_key"].get<std::string>(), token));
  return {{"type", "peer_pair"},
          {"session_token", token},
          {"pub_key", keys_.publicKeyBase64()},
          {"candidates", {{{"ip", "127.0.0.1"}, {"port", port()}}}}};
}

void ScriptedHost::send(const wire::PacketHeader& header, ByteView payload) {
  wire::DatagramBuffer buffer;
  sendRaw(keys_.sealPacketNextSeq(header, payload, buffer).value().bytes);
}

void ScriptedHost::sendResetNotice() {
  sendRaw(wire::PacketHeader{.type = wire::PacketType::ControlCommand}.build(
      wire::SessionReset::kPayload.serialize()));
}

void ScriptedHost::sendRaw(ByteView datagram) {
  socket_.send(datagram, platform::SocketAddress::parse("127.0.0.1", viewerPort_).value());
}

void ScriptedHost::serve(const std::stop_token& stop) {
  using enum wire::PacketType;
  wire::DatagramBuffer buffer;
  while (!stop.stop_requested()) {
    const auto datagram = socket_.receive(buffer, 20ms);
    const auto header = datagram ? wire::PacketHeader::parse(datagram->bytes) : std::nullopt;
    const auto payload = header ? keys_.openPacket(datagram->bytes, *header) : std::nullopt;
    if (!payload) continue;
    viewerPort_ = datagram->from.port();
    received.add({header->type, toBytes(*payload)});
    if (header->type == Punch) send({.type = PunchAck, .frameId = header->frameId}, *payload);
    if (header->type == KeepAlive) send({.type = Pong, .timestampUs = header->timestampUs}, {});
  }
}

}  // namespace quorvane::transport
