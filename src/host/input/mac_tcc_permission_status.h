#pragma once

#include <cstdint>

#include "base/bytes.h"

namespace quorvane::host {

/// Whether the agent may record the screen and inject input, as the viewer is told it.
struct MacTccPermissionStatus {
  static constexpr uint8_t kScreenRecordingMissing = 5;
  static constexpr uint8_t kAccessibilityMissing = 2;

  bool screenRecordingGranted = false;
  bool accessibilityGranted = false;

  /// What a configuration acknowledgement carries in its `reserved` field.
  [[nodiscard]] constexpr uint8_t missingFlags() const {
    return (screenRecordingGranted ? 0 : kScreenRecordingMissing) |
           (accessibilityGranted ? 0 : kAccessibilityMissing);
  }

  /// The "tcc_permissions" document.
  [[nodiscard]] Bytes toStatusJsonData() const;
};

}  // namespace quorvane::host
