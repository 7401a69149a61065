#pragma once

#include <optional>

#include "platform/input_device.h"

namespace quorvane::host {

/// The host's key for a Windows virtual-key code, which is how viewers name keys. Lock keys and the
/// numeric keypad have none.
[[nodiscard]] std::optional<platform::KeyCode> windowsVkToMacKeyCode(uint16_t virtualKey);

}  // namespace quorvane::host
