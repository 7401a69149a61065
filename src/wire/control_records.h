#pragma once

#include <optional>

#include "base/bytes.h"

namespace quorvane::wire {

/// One pointer, key, text or touch event. What `flags` and the three values mean depends on `kind`.
struct InputEventData {
  static constexpr size_t kSize = 12;

  uint8_t kind = 0;
  uint8_t flags = 0;
  uint16_t d1 = 0;
  uint16_t d2 = 0;
  uint16_t d3 = 0;
  uint32_t eventId = 0;

  [[nodiscard]] static std::optional<InputEventData> parse(ByteView payload);
  [[nodiscard]] std::array<uint8_t, kSize> serialize() const;

  friend bool operator==(const InputEventData&, const InputEventData&) = default;
};

enum class ControlCommandCode : uint8_t {
  GracefulDisconnect = 1,
  DisplayScale = 2,
  AudioMute = 3,      ///< 0 unmutes.
  DisplaySelect = 4,  ///< A display's index, or 0xFFFF for the next one.
  LockScreen = 5,     ///< 0 now, 1 when the session ends, 2 not when it ends.
  VideoPause = 7,     ///< 0 resumes.
};

/// A viewer's command, and the host's echo of one that it accepted.
struct ControlPayloadData {
  static constexpr size_t kSize = 8;

  ControlCommandCode command{};
  uint8_t arg = 0;
  uint16_t arg16 = 0;
  uint32_t requestId = 0;

  /// The request id may be left off.
  [[nodiscard]] static std::optional<ControlPayloadData> parse(ByteView payload);
  [[nodiscard]] std::array<uint8_t, kSize> serialize() const;

  friend bool operator==(const ControlPayloadData&, const ControlPayloadData&) = default;
};

/// What a host without keys answers, unsealed, to a sealed packet: pair again.
struct SessionReset {
  static constexpr ControlPayloadData kPayload = {
      .command = ControlCommandCode::GracefulDisconnect, .arg = 0xEE, .arg16 = 0xE2EE};

  /// Whether the unopened body of a control packet is this notice. It is too short to be sealed.
  [[nodiscard]] static bool matches(ByteView body);
};

struct CursorUpdateData {
  static constexpr size_t kSize = 16;

  uint32_t shapeCrc32 = 0;
  uint16_t xNorm = 0;
  uint16_t yNorm = 0;
  uint16_t width = 0;
  uint16_t height = 0;
  uint8_t hotspotX = 0;
  uint8_t hotspotY = 0;
  uint8_t flags = 0;

  [[nodiscard]] static std::optional<CursorUpdateData> parse(ByteView payload);
  [[nodiscard]] bool visible() const { return (flags & 1) != 0; }

  friend bool operator==(const CursorUpdateData&, const CursorUpdateData&) = default;
};

struct GamepadRumbleData {
  static constexpr uint8_t kSlotCount = 4;

  uint8_t slot = 0;
  uint8_t largeMotor = 0;
  uint8_t smallMotor = 0;
  uint16_t durationMs = 0;
  uint8_t flags = 0;

  [[nodiscard]] static std::optional<GamepadRumbleData> parse(ByteView payload);

  friend bool operator==(const GamepadRumbleData&, const GamepadRumbleData&) = default;
};

}  // namespace quorvane::wire
