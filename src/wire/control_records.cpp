#include "wire/control_records.h"

namespace quorvane::wire {

std::optional<InputEventData> InputEventData::parse(ByteView payload) {
  ByteReader in(payload);
  return in.ifWhole(InputEventData{.kind = in.u8(),
                                   .flags = in.u8(),
                                   .d1 = in.u16(),
                                   .d2 = in.u16(),
                                   .d3 = in.u16(),
                                   .eventId = in.u32()});
}

std::array<uint8_t, InputEventData::kSize> InputEventData::serialize() const {
  std::array<uint8_t, kSize> bytes;
  ByteWriter(bytes).u8(kind).u8(flags).u16(d1).u16(d2).u16(d3).u32(eventId);
  return bytes;
}

std::optional<ControlPayloadData> ControlPayloadData::parse(ByteView payload) {
  ByteReader in(payload);
  ControlPayloadData control{.command = ControlCommandCode{in.u8()}, .arg = in.u8(), .arg16 = in.u16()};
  if (payload.size() >= kSize) control.requestId = in.u32();
  return in.ifWhole(control);
}

std::array<uint8_t, ControlPayloadData::kSize> ControlPayloadData::serialize() const {
  std::array<uint8_t, kSize> bytes;
  ByteWriter(bytes).u8(static_cast<uint8_t>(command)).u8(arg).u16(arg16).u32(requestId);
  return bytes;
}

bool SessionReset::matches(ByteView body) {
  const auto control = ControlPayloadData::parse(body);
  return control && body.size() <= ControlPayloadData::kSize && control->command == kPayload.command &&
         control->arg16 == kPayload.arg16;
}

std::optional<CursorUpdateData> CursorUpdateData::parse(ByteView payload) {
  if (payload.size() < kSize) return std::nullopt;
  ByteReader in(payload);
  return CursorUpdateData{.shapeCrc32 = in.u32(),
                          .xNorm = in.u16(),
                          .yNorm = in.u16(),
                          .width = in.u16(),
                          .height = in.u16(),
                          .hotspotX = in.u8(),
                          .hotspotY = in.u8(),
                          .flags = in.u8()};
}

std::optional<GamepadRumbleData> GamepadRumbleData::parse(ByteView payload) {
  ByteReader in(payload);
  const GamepadRumbleData rumble{.slot = in.u8(),
                                 .largeMotor = in.u8(),
                                 .smallMotor = in.u8(),
                                 .durationMs = in.u16(),
                                 .flags = in.u8()};
  if (rumble.slot >= kSlotCount) return std::nullopt;
  return in.ifWhole(rumble);
}

}  // namespace quorvane::wire
