#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "base/band_pool.h"
#include "base/bytes.h"
#include "base/time.h"
#include "platform/picture.h"

namespace quorvane::platform {

/// Outcomes of description, session and frame calls. The values are the ones the viewer logs.
enum class DecodeStatus : int32_t {
  Ok = 0,
  BadParameters = -1,       ///< Empty or unreadable parameter sets.
  InvalidSession = -12903,  ///< The session has been invalidated.
  BadData = -12909,         ///< The frame could not be decoded.
  Malfunction = -12911,     ///< The decoder itself failed.
  Unsupported = -12906,     ///< No decoder for this stream, or not in the requested output.
  ReferenceMissing = -17694,
};

enum class StreamCodec { H264, Hevc };

/// A stream as its parameter sets describe it: what a decompression session is made from. The sets are
/// NAL units without start codes, in the order VPS (HEVC only), SPS, PPS.
struct VideoDescription {
  StreamCodec codec = StreamCodec::H264;
  std::vector<Bytes> parameterSets;
  Size size;           ///< After cropping.
  int bitDepth = 8;    ///< Of luma.
  bool hdr10 = false;  ///< Declared BT.2020 primaries, PQ transfer and BT.2020 matrix.
};

/// Reads the sets; the status says why when they do not describe a stream.
struct Described {
  DecodeStatus status = DecodeStatus::Ok;
  std::optional<VideoDescription> description;
};
[[nodiscard]] Described describeH264(ByteView sps, ByteView pps);
[[nodiscard]] Described describeHevc(ByteView vps, ByteView sps, ByteView pps, bool hdr10);

enum class ImageLayout {
  Bgra,       ///< One plane, four bytes a pixel: B, G, R, A.
  Yuv420,     ///< Three planes, one byte a sample.
  Yuv420P10,  ///< Three planes, a sample in the low ten bits of a native 16-bit word.
};

/// A decoded or converted picture. Its planes stay valid as long as the image exists.
struct DecodedImage {
  Size size;
  ImageLayout layout = ImageLayout::Bgra;
  bool fullRange = false;
  std::array<const uint8_t*, 3> planes{};
  std::array<int, 3> strides{};  ///< Bytes from one row to the next.
  std::shared_ptr<const void> owner;
};
using ImageRef = std::shared_ptr<const DecodedImage>;

/// What a session hands out: BGRA, converted with BT.709, or the decoder's own 4:2:0 samples. Pictures
/// of fuller chroma come as BGRA either way.
enum class OutputFormat { Bgra, Native420 };

/// Writable BGRA pictures of one size that are reused once nobody holds them. Any thread.
class BgraPool {
 public:
  /// At least `minimum` buffers are kept once made.
  BgraPool(Size size, int minimum);

  [[nodiscard]] Size size() const { return size_; }
  /// A picture nobody else holds, or null when no memory could be had. `pixels` receives its bytes.
  [[nodiscard]] ImageRef acquire(uint8_t*& pixels);
  /// The buffers it has, held or not.
  [[nodiscard]] int kept();

 private:
  struct Buffer;

  Size size_;
  int minimum_;
  std::mutex mutex_;
  std::vector<std::shared_ptr<Buffer>> buffers_;
};

/// Converts 4:2:0 samples of either depth to BGRA with the BT.709 matrix, honouring the image's range.
/// False, with the output untouched, for a layout or size that it cannot convert.
[[nodiscard]] bool convertToBgra(const DecodedImage& source, uint8_t* bgra, int stride);
/// The same, with the rows shared out in bands among the pool's threads.
[[nodiscard]] bool convertToBgra(const DecodedImage& source, uint8_t* bgra, int stride, BandPool& bands);
/// The same, into a picture of `pool`, which must be of the source's size, on threads made once for the
/// process and shared by every caller, who take turns; null when no picture could be had or the source
/// cannot be converted.
[[nodiscard]] ImageRef convertToBgraInBands(const DecodedImage& source, BgraPool& pool);

/// Decodes one stream's frames asynchronously, in order, on one thread that owns the decoder: every
/// accepted frame gets exactly one call of its handler, on that thread, with an image or a failure.
/// Errors are reported rather than concealed. The calls may come from any thread.
class DecompressionSession {
 public:
  using OutputHandler = std::function<void(DecodeStatus status, ImageRef image)>;

  virtual ~DecompressionSession() = default;
  /// `sample` holds the frame's NAL units, each after its length as 32-bit big-endian. Ok means the
  /// handler will run; anything else means it will not.
  virtual DecodeStatus decodeFrame(ByteView sample, int64_t presentationUs, OutputHandler handler) = 0;
  /// A frame will likely come between `from` and `until`. Never blocks.
  virtual void expectFrame(Instant from, Instant until) {
    (void)from;
    (void)until;
  }
  /// Returns once every accepted frame's handler has run. Not from a handler.
  virtual void waitForAsynchronousFrames() = 0;
  /// Refuses further frames; those not yet decoded end with InvalidSession. Does not wait.
  virtual void invalidate() = 0;
};

struct Created {
  DecodeStatus status = DecodeStatus::Ok;
  std::unique_ptr<DecompressionSession> session;
};
[[nodiscard]] Created createDecompressionSession(const VideoDescription& description, OutputFormat output);

/// Whether this machine has a decoder for the stream kind.
[[nodiscard]] bool canDecode(StreamCodec codec, int bitDepth);

}  // namespace quorvane::platform
