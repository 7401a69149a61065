#include "host/session/viewer_session.h"

#include "base/text.h"
#include "host/session/stream_negotiation.h"

namespace quorvane::host {
namespace {

using platform::SocketAddress;
using wire::ControlCommandCode;
using wire::PacketType;

constexpr uint16_t kNextDisplay = 0xFFFF;

constexpr uint16_t kLockNow = 0;
constexpr uint16_t kLockOnDisconnect = 1;
constexpr uint16_t kKeepUnlockedOnDisconnect = 2;

bool isAllowedInViewOnly(ControlCommandCode command) {
  using enum ControlCommandCode;
  return command == GracefulDisconnect || command == AudioMute || command == DisplaySelect ||
         command == VideoPause;
}

}  // namespace

ViewerSession::ViewerSession(const HostMachine& machine, Carryover& carryover, SessionGrant grant,
                             std::shared_ptr<SessionMedia> media, Instant now)
    : machine_(machine),
      carryover_(carryover),
      grant_(std::move(grant)),
      media_(std::move(media)),
      stream_(machine, carryover, media_),
      lastHeard_(now) {}

ViewerSession::~ViewerSession() {
  media_->channel.close();
  machine_.injector.releaseAllInputs();
}

void ViewerSession::onPunchAck(const SocketAddress& from, Instant now) {
  if (!address_.followsPunchAnswer()) return;
  moveTo(from);
  heard(now);
}

void ViewerSession::onSealedPacket(ByteSpan datagram, const wire::PacketHeader& header,
                                   const SocketAddress& from, Instant now) {
  const auto payload = media_->channel.crypto().openPacket(datagram, header);
  if (!payload) return;
  const auto before = route();
  const bool fromNewAddress = !before || before->address != from;
  if (address_.followsSealed(header.seq) && fromNewAddress) moveTo(from);
  if (dispatch({header, *payload, from, now, fromNewAddress})) heard(now);
}

void ViewerSession::onTimer(Instant now) {
  if (releasedInSilence_ || lastHeard_ + kHeldInputSilence >= now) return;
  machine_.log("Input", "Client silent >1.5s -> releasing held inputs");
  machine_.injector.releaseAllInputs();
  releasedInSilence_ = true;
}

void ViewerSession::heard(Instant now) {
  lastHeard_ = now;
  releasedInSilence_ = false;
}

bool ViewerSession::dispatch(const Opened& packet) {
  switch (packet.header.type) {
    case PacketType::SessionHello:
      onHello(packet);
      return true;
    case PacketType::ConfigRequest:
      return onConfigRequest(packet);
    case PacketType::KeyframeRequest:
      machine_.pipeline.requestKeyframe();
      return true;
    case PacketType::InputEvent:
      onInput(packet);
      return true;
    case PacketType::ControlCommand:
      onControlCommand(packet);
      return true;
    case PacketType::KeepAlive:
      media_->channel.send({.type = PacketType::Pong, .timestampUs = packet.header.timestampUs}, {},
                           packet.from);
      return true;
    case PacketType::Feedback:
      onFeedback(packet);
      return true;
    case PacketType::Nack:
      if (const auto nack = wire::NackData::parse(packet.payload))
        media_->video.retransmit(*nack, packet.from);
      return true;
    case PacketType::DataStream:
      onDataStream(packet);
      return true;
    case PacketType::TransportAck:
      if (const auto ack = wire::TransportAckData::parse(packet.payload))
        machine_.rate.onTransportAck(*ack, packet.now);
      return true;
    default:
      return false;
  }
}

void ViewerSession::onHello(const Opened& packet) {
  machine_.log("Session", concat("Authenticated E2EE client connected from ", packet.from.ip(), ":",
                                 packet.from.port()));
  stream_.sendTccPermissionStatus();
}

bool ViewerSession::onConfigRequest(const Opened& packet) {
  auto request = wire::StreamConfigData::parseWithHostLimits(packet.payload);
  if (!request) return false;
  if (request->sessionToken != 0 && request->sessionToken != grant_.token) {
    machine_.log("Security", "Rejected ConfigReq with invalid token=" + maskedToken(request->sessionToken));
    return false;
  }

  if (packet.from == carryover_.relay) {
    request = convergeForRelay(*request, grant_.relayMax);
    machine_.log("Relay", concat("Converged initial Relay config -> ", request->width, "x", request->height,
                                 "@", request->fps, "Hz ", request->bitrateKbps.value, "kbps"));
  }
  stream_.onRequest(*request, packet.fromNewAddress, packet.now);
  return true;
}

void ViewerSession::onInput(const Opened& packet) {
  if (grant_.viewOnly) return;
  if (const auto event = wire::InputEventData::parse(packet.payload)) machine_.injector.handle(*event);
}

void ViewerSession::onControlCommand(const Opened& packet) {
  const auto control = wire::ControlPayloadData::parse(packet.payload);
  if (!control) return;
  if (grant_.viewOnly && !isAllowedInViewOnly(control->command)) {
    machine_.log("Security/ViewOnly", concat("Blocked ControlCommand=", static_cast<int>(control->command),
                                             " in view_only session"));
    return;
  }
  answer(packet, PacketType::ControlAck, control->serialize());
  obey(*control);
}

void ViewerSession::obey(const wire::ControlPayloadData& control) {
  const bool on = control.arg16 != 0;
  switch (control.command) {
    case ControlCommandCode::GracefulDisconnect:
      disconnected_ = true;
      break;
    case ControlCommandCode::AudioMute:
      carryover_.audioMuted = on;
      media_->audio.setMuted(on);
      machine_.log("Audio", concat("Host system audio ", on ? "muted" : "unmuted", " by controller"));
      break;
    case ControlCommandCode::DisplaySelect:
      stream_.selectDisplay(control.arg16 == kNextDisplay ? carryover_.activeDisplayIndex + 1
                                                          : control.arg16);
      break;
    case ControlCommandCode::LockScreen:
      obeyLockCommand(control.arg16);
      break;
    case ControlCommandCode::VideoPause:
      machine_.pipeline.setVideoPaused(on);
      machine_.log("Session", concat("Video streaming ", on ? "paused" : "resumed", " by controller"));
      break;
    default:
      break;
  }
}

void ViewerSession::obeyLockCommand(uint16_t argument) {
  if (argument == kLockNow) machine_.lockScreen();
  if (argument == kLockOnDisconnect) carryover_.autoLockOnDisconnect = true;
  if (argument == kKeepUnlockedOnDisconnect) carryover_.autoLockOnDisconnect = false;
}

void ViewerSession::onFeedback(const Opened& packet) {
  const auto report = wire::FeedbackData::parse(packet.payload);
  if (!report) return;
  if (const auto bitrate = machine_.rate.onReport(*report, packet.now))
    machine_.pipeline.updateBitrate(*bitrate);
}

void ViewerSession::onDataStream(const Opened& packet) {
  const auto header = wire::DataStreamHeader::parse(packet.payload);
  if (!header) return;
  if (grant_.viewOnly) {
    machine_.log("Security/ViewOnly", concat("Blocked DataStream(stream=", header->streamId,
                                             ", kind=", int{header->kind}, ") in view_only session"));
    return;
  }
  if (!header->belongsTo(wire::kClipboardStream)) return;

  if (auto text = clipboard_.onChunk(*header, packet.payload.subspan(wire::DataStreamHeader::kSize)))
    machine_.clipboard.setText(std::move(*text));
  const wire::DataAckPayloadData ack{.streamId = header->streamId, .ackedSeq = clipboard_.expectedSeq()};
  answer(packet, PacketType::DataAck, ack.serialize());
}

void ViewerSession::moveTo(const SocketAddress& address) {
  const ViewerRoute route = ViewerRoute::to(address, carryover_.relay);
  machine_.rate.setRelay(route.onRelay(), grant_.relayMax);
  media_->channel.setRoute(route);
}

void ViewerSession::answer(const Opened& packet, PacketType type, ByteView payload) {
  media_->channel.send({.type = type, .timestampUs = toTimestampUs(packet.now)}, payload, packet.from);
}

}  // namespace quorvane::host
