#include "support/viewer/scripted_viewer.h"

#include <nlohmann/json.hpp>

#include <tuple>

#include "base/url.h"
#include "platform/web_socket.h"
#include "wire/data_stream.h"
#include "wire/feedback_records.h"
#include "wire/relay_register.h"

namespace quorvane::test {
namespace {

using wire::PacketType;

constexpr Micros kKeepAliveInterval = 500ms;

nlohmann::json ask(const std::string& url, const nlohmann::json& request) {
  platform::WebSocket socket;
  if (!socket.connect(url, kPatience) || !socket.send(request.dump())) return {};
  return nlohmann::json::parse(socket.receive(kPatience).text, nullptr, false);
}

}  // namespace

bool ScriptedViewer::pair(const Pairing& pairing) {
  const nlohmann::json request = {{"type", "pair"},
                                  {"device_id", pairing.deviceId},
                                  {"password", pairing.password},
                                  {"assist_token", pairing.assistToken},
                                  {"pub_key", crypto_.publicKeyBase64()}};
  nlohmann::json reply;
  if (!eventually([&] { return (reply = ask(pairing.signalingUrl, request)).contains("session_token"); })) {
    return false;
  }
  relay_ =
      platform::SocketAddress::parse(Url::parse(pairing.signalingUrl)->host, reply["relay_port"]).value();
  return adoptSession(reply["session_token"], reply["pub_key"].get<std::string>());
}

bool ScriptedViewer::adoptSession(uint32_t token, std::string_view hostKey) {
  token_ = token;
  return crypto_.activate(hostKey, token);
}

bool ScriptedViewer::connectDirectly(uint16_t hostPort, Micros limit) {
  peer_ = platform::SocketAddress::parse("127.0.0.1", hostPort).value();
  return repeatUntilAnswered(
             PacketType::PunchAck, [this] { probe(PacketType::Punch); }, limit) &&
         greet();
}

bool ScriptedViewer::connectThroughRelay() {
  peer_ = relay_;
  const auto knock = [this] {
    sendRaw(wire::buildRelayRegister(wire::RelayRole::Viewer, token_));
    probe(PacketType::Punch);
  };
  return repeatUntilAnswered(PacketType::PunchAck, knock) && greet();
}

bool ScriptedViewer::greet() {
  nextKeepAlive_ = monotonicNow();
  return repeatUntilAnswered(PacketType::DataStream, [this] { send(PacketType::SessionHello); });
}

std::optional<wire::StreamConfigData> ScriptedViewer::configure(wire::StreamConfigData wanted) {
  wanted.sessionToken = token_;
  const size_t answered = packets(PacketType::ConfigAck).size();
  send(PacketType::ConfigRequest, wanted.serialize());
  if (!until([&] { return packets(PacketType::ConfigAck).size() > answered; })) return std::nullopt;
  return wire::StreamConfigData::parse(packets(PacketType::ConfigAck).back().payload);
}

void ScriptedViewer::send(PacketType type, ByteView payload) {
  sendRaw(seal(type, payload));
}

void ScriptedViewer::command(wire::ControlCommandCode code, uint16_t argument) {
  send(PacketType::ControlCommand, wire::ControlPayloadData{code, 0, argument, ++lastRequestId_}.serialize());
}

void ScriptedViewer::paste(std::string_view text) {
  wire::DataStreamHeader header{.streamId = wire::kClipboardStream.id,
                                .kind = wire::kClipboardStream.kind,
                                .flags = wire::DataStreamHeader::kFirstChunk,
                                .totalLength = static_cast<uint32_t>(text.size())};
  for (ByteReader rest(asBytes(text)); rest.remaining() > 0; ++header.seq, header.flags = 0) {
    const ByteView chunk = rest.take(std::min(rest.remaining(), wire::kMaxChunkData));
    if (rest.remaining() == 0) header.flags |= wire::DataStreamHeader::kLastChunk;
    Bytes payload(wire::DataStreamHeader::kSize + chunk.size());
    ByteWriter(payload).bytes(header.serialize()).bytes(chunk);
    send(PacketType::DataStream, payload);
  }
}

Bytes ScriptedViewer::seal(PacketType type, ByteView payload) {
  wire::DatagramBuffer buffer;
  const wire::PacketHeader header{.type = type, .timestampUs = toTimestampUs(monotonicNow())};
  return toBytes(crypto_.sealPacketNextSeq(header, payload, buffer).value().bytes);
}

bool ScriptedViewer::until(const std::function<bool()>& condition, Micros limit) {
  const Instant deadline = monotonicNow() + limit;
  wire::DatagramBuffer buffer;
  while (!condition()) {
    const Instant now = monotonicNow();
    if (now > deadline) return false;
    if (nextKeepAlive_ && now >= *nextKeepAlive_) {
      send(PacketType::KeepAlive);
      nextKeepAlive_ = now + kKeepAliveInterval;
    }
    for (Micros wait = 5ms; const auto datagram = socket_.receive(buffer, wait); wait = 0ms) {
      receive(datagram->bytes);
    }
  }
  return true;
}

void ScriptedViewer::listenFor(Micros duration) {
  std::ignore = until([] { return false; }, duration);
}

bool ScriptedViewer::roundTrip() {
  const uint64_t asked = toTimestampUs(monotonicNow());
  send(PacketType::KeepAlive);
  const auto& pongs = packets(PacketType::Pong);
  return until([&] { return !pongs.empty() && pongs.back().header.timestampUs >= asked; });
}

bool ScriptedViewer::repeatUntilAnswered(PacketType answer, const std::function<void()>& action,
                                         Micros limit) {
  const size_t answered = packets(answer).size();
  for (const Instant deadline = monotonicNow() + limit; monotonicNow() < deadline;) {
    action();
    if (until([&] { return packets(answer).size() > answered; }, 100ms)) return true;
  }
  return false;
}

void ScriptedViewer::probe(PacketType type) {
  sendRaw(wire::PacketHeader{.type = type, .seq = crypto_.nextPlainSeq(), .frameId = token_}.build(
      wire::u32Payload(token_)));
}

void ScriptedViewer::receive(ByteSpan datagram) {
  const auto header = wire::PacketHeader::parse(datagram);
  if (!header) return;
  if (header->type == PacketType::ControlCommand) {
    sawSessionReset_ |= wire::SessionReset::matches(datagram.subspan(wire::PacketHeader::kSize));
    return;
  }
  const auto payload = crypto_.openPacket(datagram, *header);
  if (!payload) return;

  const ReceivedPacket& packet =
      packets_[header->type].emplace_back(ReceivedPacket{*header, toBytes(*payload), monotonicNow()});
  if (header->type == PacketType::Punch) probe(PacketType::PunchAck);
  if (header->type == PacketType::VideoFragment) assemble(packet);
}

void ScriptedViewer::assemble(const ReceivedPacket& fragment) {
  auto& pieces = fragments_[fragment.header.frameId];
  const bool isNew = pieces.emplace(fragment.header.fragIdx, fragment.payload).second;
  if (!isNew || pieces.size() < fragment.header.fragCount) return;

  ReceivedFrame frame{fragment.header.frameId, wire::VideoSubHeader::parse(pieces.at(0)).value()};
  for (const auto& [index, piece] : pieces) {
    const size_t start = index == 0 ? frame.subHeader.frag0DataOffset() : wire::VideoSubHeader::kSize;
    frame.annexB.insert(frame.annexB.end(), piece.begin() + static_cast<ptrdiff_t>(start), piece.end());
  }
  frames_.push_back(std::move(frame));
  acknowledge(fragment.header.seq);
}

/// Loopback loses nothing, so all that came before has arrived too.
void ScriptedViewer::acknowledge(uint32_t seq) {
  wire::TransportAckData ack{.baseSeq = seq, .flags = wire::TransportAckData::kExtendedMasks};
  ack.masks.fill(~uint32_t{0});
  send(PacketType::TransportAck, ack.serialize());
}

}  // namespace quorvane::test
