#pragma once

#include "host/session/media_pipeline.h"
#include "wire/stream_config.h"

// The rules that lead from the stream a viewer asks for to the one it is told it gets.

namespace quorvane::host {

/// The request, reduced to what a relay can carry. `relayMax` is zero when it announced no limit.
[[nodiscard]] wire::StreamConfigData convergeForRelay(wire::StreamConfigData request, Kbps relayMax);

/// Whether one pipeline serves both. The bit rate can change while it runs.
[[nodiscard]] bool hasSameSettings(const wire::StreamConfigData& a, const wire::StreamConfigData& b);

[[nodiscard]] MediaPipeline::Request pipelineRequestFor(const wire::StreamConfigData& config,
                                                        size_t displayIndex, bool isLan);

/// It claims only what the pipeline really does. Without `kTransportAcks` it means failure.
[[nodiscard]] wire::StreamConfigData acknowledgementFor(const wire::StreamConfigData& config,
                                                        const MediaPipeline::Outcome& outcome,
                                                        uint16_t missingPermissions);

}  // namespace quorvane::host
