#pragma once

#include <functional>
#include <optional>

#include "base/bytes.h"
#include "base/time.h"
#include "base/units.h"
#include "platform/picture.h"

namespace quorvane::host {

/// One access unit, ready to be cut into fragments.
struct EncodedMacFrame {
  uint8_t codec = 0;  ///< As on the wire: 1 H.264, 2 HEVC.
  bool keyframe = false;
  bool nativeHdr10 = false;
  bool isRefinement = false;
  Instant timestamp;    ///< When the picture was captured.
  Micros encodeTime{};  ///< From submission to output.
  Bytes annexB;         ///< 00 00 00 01 before every NAL unit; a keyframe begins with the parameter sets.
};

struct EncoderRequest {
  int width = 0;
  int height = 0;
  int fps = 60;
  Kbps bitrate;
  uint8_t requestedCodec = 0;  ///< The viewer's codec byte: anything but 1 means HEVC.
  bool hdr10 = false;
};

/// What an encoder that has started really produces.
struct EncoderInfo {
  uint8_t activeCodec = 0;
  bool isHdr10 = false;

  friend bool operator==(EncoderInfo, EncoderInfo) = default;
};

/// Turns pictures into access units. Any thread may call it. `start`, `stop` and `encode` wait for
/// `onEncoded`: call them neither from it nor under a lock that it takes.
class VideoEncoder {
 public:
  /// Called in encode order on the encoder's output thread, where it may take its time to pace.
  using OnEncoded = std::function<void(const EncodedMacFrame&)>;

  virtual ~VideoEncoder() = default;

  /// Replaces the running session; the first frame is a keyframe. Nothing when no codec would start.
  [[nodiscard]] virtual std::optional<EncoderInfo> start(const EncoderRequest& request,
                                                         OnEncoded onEncoded) = 0;
  /// Delivers the frames that are pending, then discards the session.
  virtual void stop() = 0;

  /// Does nothing without a session, or with a picture that is not of the session's size. The picture
  /// is let go of as soon as it has been read, for its capture to fill again.
  virtual void encode(platform::SharedPicture picture, Instant captured, bool isRefinement) = 0;
  /// A picture is being captured and will likely come between `from` and `until`. Never blocks.
  virtual void expectPicture(Instant from, Instant until) {
    (void)from;
    (void)until;
  }

  /// These two take effect with the next picture. They never block, and `onEncoded` may call them.
  virtual void forceKeyframe() = 0;
  virtual void updateBitrate(Kbps bitrate) = 0;
};

}  // namespace quorvane::host
