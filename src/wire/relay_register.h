#pragma once

#include <optional>

#include "base/bytes.h"

namespace quorvane::wire {

enum class RelayRole : uint8_t { Host = 1, Viewer = 2 };

/// Tells the relay which end of which session its sender is. It has no packet header.
struct RelayRegister {
  static constexpr size_t kSize = 10;

  RelayRole role{};
  uint32_t sessionToken = 0;

  [[nodiscard]] static std::optional<RelayRegister> parse(ByteView datagram);
};

[[nodiscard]] std::array<uint8_t, RelayRegister::kSize> buildRelayRegister(RelayRole role,
                                                                           uint32_t sessionToken);

}  // namespace quorvane::wire
