#pragma once

#include <optional>

#include "base/units.h"
#include "transport/receive/path_score.h"
#include "wire/stream_config.h"

// In all of these, `relayMax` is the rate that the service allows on its relay, or 0 for no limit.
namespace quorvane::transport {

/// The picture fitted into the bounds, whichever way up it is, with even sides.
[[nodiscard]] wire::StreamConfigData scaleConfigEvenBounds(wire::StreamConfigData config, int maxLong,
                                                           int maxShort);

/// The most that a relayed path may carry.
[[nodiscard]] wire::StreamConfigData computeRelayBalancedCap(const wire::StreamConfigData& requested,
                                                             Kbps relayMax);

/// A light configuration, whose first keyframe crosses a wide-area path quickly.
[[nodiscard]] wire::StreamConfigData computeStartupFastConfig(const wire::StreamConfigData& requested,
                                                              bool isRelay, Kbps relayMax);

/// The light configuration to start with. Nothing when the path can start with `requested` itself.
[[nodiscard]] std::optional<wire::StreamConfigData> fastFirstFrameConfig(
    const wire::StreamConfigData& requested, int score, Kbps relayMax);

}  // namespace quorvane::transport
