#include "simulated_host.h"

#include <gtest/gtest.h>

#include "base/text.h"

namespace quorvane::test {

using wire::PacketType;

SimulatedHost::~SimulatedHost() {
  dispatcher_.teardownActiveSession(/*lockIfConfigured=*/false);
  busy = false;
  settle();
}

std::string SimulatedHost::publicKey() const {
  return toBase64(wire::x25519PublicKey(privateKey_));
}

void SimulatedHost::receive(Bytes datagram, const platform::SocketAddress& from) {
  dispatcher_.handlePacket(datagram, from, now_);
  settle();
}

void SimulatedHost::runFor(Micros duration) {
  for (const Instant end = now_ + duration; now_ < end; now_ += 10ms) {
    dispatcher_.onTimer(now_);
    settle();
  }
}

void SimulatedHost::settle() {
  for (; !busy && !tasks_.empty(); tasks_.pop_front()) tasks_.front()();
  if (capturer.frameWanted) captureFrame();
}

SimulatedViewer::SimulatedViewer(SimulatedHost& host, const Options& options)
    : address(options.address), config{.sessionToken = options.token}, host_(host), options_(options) {
  EXPECT_TRUE(crypto_.activate(host.publicKey(), options.token));
  offer();
}

void SimulatedViewer::offer() {
  const host::SessionGrant grant{.token = options_.token,
                                 .peerPubKey = crypto_.publicKeyBase64(),
                                 .relayMax = {},
                                 .viewOnly = options_.viewOnly};
  host_.dispatcher().onPairing({.grant = grant, .peers = {address}, .relay = kRelay}, host_.now());
}

void SimulatedViewer::sendPlain(PacketType type, const platform::SocketAddress& from) {
  host_.receive(wire::PacketHeader{.type = type, .frameId = options_.token}.build(), from);
}

void SimulatedViewer::connect() {
  sendPlain(PacketType::PunchAck, address);
  requestStream();
  host_.sent.clear();
}

void SimulatedViewer::requestStream() {
  send(PacketType::ConfigRequest, config.serialize());
}

Bytes SimulatedViewer::seal(PacketType type, ByteView payload) {
  wire::DatagramBuffer buffer;
  return toBytes(crypto_.sealPacketNextSeq({.type = type, .timestampUs = 42}, payload, buffer).value().bytes);
}

void SimulatedViewer::command(wire::ControlCommandCode code, uint16_t argument) {
  send(PacketType::ControlCommand, wire::ControlPayloadData{.command = code, .arg16 = argument}.serialize());
}

void SimulatedViewer::pressKey() {
  send(PacketType::InputEvent,
       wire::InputEventData{.kind = 4, .flags = 1, .d1 = 'A', .eventId = nextEventId_++}.serialize());
}

void SimulatedViewer::sendClipboardChunk(uint32_t seq, std::string_view body, size_t totalLength, bool last) {
  const wire::DataStreamHeader header{
      .streamId = 1, .kind = 1, .flags = last, .seq = seq, .totalLength = saturate<uint32_t>(totalLength)};
  Bytes payload(wire::DataStreamHeader::kSize + body.size());
  ByteWriter(payload).bytes(header.serialize()).bytes(asBytes(body));
  send(PacketType::DataStream, payload);
}

std::vector<Heard> SimulatedViewer::take(PacketType type) {
  std::vector<Heard> heard;
  std::erase_if(host_.sent, [&](const SentDatagram& datagram) {
    const auto header = wire::PacketHeader::parse(datagram.bytes);
    if (!header || header->type != type) return false;
    Bytes bytes = datagram.bytes;
    const auto payload = crypto_.openPacket(bytes, *header);
    EXPECT_TRUE(payload) << "packet " << header->seq << " does not open";
    heard.push_back({*header, toBytes(payload.value_or(ByteView())), datagram.to, datagram.at});
    return true;
  });
  return heard;
}

}  // namespace quorvane::test
