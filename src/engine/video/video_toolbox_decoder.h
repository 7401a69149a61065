#pragma once

#include <QImage>
#include <functional>
#include <memory>
#include <string>

#include "app/bridge/texture_registry.h"
#include "platform/video_decompression.h"
#include "transport/receive/media_sinks.h"

namespace quorvane::engine {

/// What this machine decodes, as "getDecodeCapabilities" reports it. AV1 streams are parsed as H.264,
/// so AV1 is never decodable.
struct DecodeCapabilities {
  bool h264 = false;
  bool hevc = false;
  bool hdr10 = false;  ///< HEVC Main10, shown through the tone mapper.
  bool av1 = false;
};

/// The viewer's video decoder: whole access units in from the transport, the newest picture out to the
/// texture registry. The transport owns the one decoder of the process.
///
/// `decode` runs on the transport's decode queue; every other call may come from any thread. Pictures
/// are decoded on a thread of their own, which calls `onFrameAvailable` and the completions.
class VideoToolboxDecoder final : public transport::VideoDecoder, public app::ExternalTexture {
 public:
  /// Makes a decompression session for a stream: the platform's own, unless a test scripts one.
  using SessionMaker =
      std::function<platform::Created(const platform::VideoDescription&, platform::OutputFormat)>;

  explicit VideoToolboxDecoder(SessionMaker makeSession = platform::createDecompressionSession);
  /// Waits for the frames in flight; their completions run before it returns.
  ~VideoToolboxDecoder() override;

  VideoToolboxDecoder(const VideoToolboxDecoder&) = delete;
  VideoToolboxDecoder& operator=(const VideoToolboxDecoder&) = delete;

  bool decode(uint8_t codec, ByteView annexB, uint64_t timestampUs, bool nativeHdr10,
              const transport::DecodeFrameContext& context, Completion completion) override;
  /// The session's thread wakes, and polls for the frame.
  void expectFrame(Instant from, Instant until) override;
  void reset() override;
  void invalidateSessionForLifecycle(const std::string& reason) override;

  /// The newest picture as 32-bit BGRA (QImage::Format_RGB32); a null image before the first picture
  /// and after `clearLatestPicture`. An I420 picture is converted on the first call for it, and its
  /// BGRA kept for the calls that follow. Any thread.
  [[nodiscard]] QImage copyLatestPicture() override;
  /// The newest picture as decoded, sharing the decoder's pixels: I420 from an 8-bit session, BGRA
  /// from the tone mapper. Any thread.
  [[nodiscard]] app::PicturePlanes copyLatestPlanes() override;
  /// Forgets the last picture, so that the next computer's session does not start with the previous
  /// one's screen. The channel's connect methods call it; a silent re-pairing does not.
  void clearLatestPicture();

  [[nodiscard]] static DecodeCapabilities capabilities();

  /// A new picture of that size is ready. Called on the decoding thread; set once, before the first frame.
  std::function<void(int width, int height)> onFrameAvailable;

 private:
  class Core;
  std::shared_ptr<Core> core_;  ///< Pending work holds it weakly.
};

}  // namespace quorvane::engine
