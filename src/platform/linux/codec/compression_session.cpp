/*
 * Picks the encoder by format: H.264 opens an x264 session, and any other value falls through to
 * x265.
 */
#include "platform/compression_session.h"

#include "platform/linux/codec/x264_session.h"
#include "platform/linux/codec/x265_session.h"

namespace quorvane::platform {

std::unique_ptr<CompressionSession> openCompressionSession(const CompressionSettings& settings) {
  return settings.format == VideoFormat::H264 ? openX264Session(settings) : openX265Session(settings);
}

}  // namespace quorvane::platform
