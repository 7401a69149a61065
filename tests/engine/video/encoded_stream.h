/*
 * Makes real compressed access units for decoder tests, from a flat colour or from a pattern given
 * sample by sample. A picture takes its size and sample depth from the stream, is filled plane by
 * plane, and then goes through the one compression session that the stream owns. Units belong in a
 * decoder in the order they were made, since one that is not a keyframe may build on those before
 * it.
 */
#pragma once

#include <cmath>
#include <functional>
#include <stdexcept>
#include <vector>

#include "platform/compression_session.h"

namespace quorvane::engine {

/// BT.709 video-range samples of 0xRRGGBB, the way a host's capture writes them.
struct Ycc {
  int y, cb, cr;
};
inline Ycc toBt709(uint32_t colour) {
  const double r = (colour >> 16 & 0xFF) / 255.0;
  const double g = (colour >> 8 & 0xFF) / 255.0;
  const double b = (colour & 0xFF) / 255.0;
  const double luma = 0.2126 * r + 0.7152 * g + 0.0722 * b;
  // Luma spans 16 to 235 and chroma 16 to 240 around 128, so the grey 0x808080 gives 126, 128,
  // 128.
  return {static_cast<int>(std::lround(16 + 219 * luma)),
          static_cast<int>(std::lround(128 + 224 * (b - luma) / 1.8556)),
          static_cast<int>(std::lround(128 + 224 * (r - luma) / 1.5748))};
}

/// Fills a picture sample by sample: `fill(plane, x, y)` gives the value at that sample.
inline void fillPicture(platform::Picture& picture, const std::function<int(int, int, int)>& fill) {
  const bool deep = picture.format() == platform::PixelFormat::Hdr10;
  for (int plane = 0; plane < 3; ++plane) {
    const int columns = plane == 0 ? picture.size().width : picture.size().width / 2;
    for (int y = 0; y < picture.rows(plane); ++y) {
      // The stride counts bytes, so the row is found before any cast to 16-bit samples.
      uint8_t* row = picture.plane(plane) + static_cast<ptrdiff_t>(y) * picture.stride(plane);
      for (int x = 0; x < columns; ++x) {
        const int value = fill(plane, x, y);
        if (deep) {
          // Ten-bit codes are stored unshifted, in the low bits of each 16-bit sample.
          reinterpret_cast<uint16_t*>(row)[x] = static_cast<uint16_t>(value);
        } else {
          row[x] = static_cast<uint8_t>(value);
        }
      }
    }
  }
}

/// A real encoder's access units: the first a keyframe with its parameter sets.
class EncodedStream {
 public:
  EncodedStream(platform::VideoFormat format, platform::Size size)
      : size_(size),
        hdr10_(format == platform::VideoFormat::HevcHdr10),
        session_(platform::openCompressionSession(
            {.format = format, .size = size, .fps = 30, .bitrate = 8000_kbps})) {
    if (!session_) throw std::runtime_error("no encoder for this format");
  }

  [[nodiscard]] platform::Picture picture() const {
    return {size_, hdr10_ ? platform::PixelFormat::Hdr10 : platform::PixelFormat::Sdr8};
  }

  Bytes encode(const platform::Picture& picture, bool keyframe = false) {
    // Read before the count goes up below; afterwards it would be false even for the first frame,
    // which must be a keyframe for decoding to start.
    const bool first = frames_ == 0;
    // Counting up first makes the times rise strictly: 33,333 µs, then 66,666.
    auto unit = session_->compress(picture, {.time = Instant(Micros(33'333 * ++frames_)),
                                             .bitrate = 8000_kbps,
                                             .forceKeyframe = keyframe || first});
    if (!unit) throw std::runtime_error("the encoder gave nothing");
    return unit->annexB;
  }

  Bytes encodeColour(uint32_t colour, bool keyframe = false) {
    platform::Picture picture = this->picture();
    const Ycc ycc = toBt709(colour);
    fillPicture(picture, [&](int plane, int, int) {
      return plane == 0 ? ycc.y : plane == 1 ? ycc.cb : ycc.cr;
    });
    return encode(picture, keyframe);
  }

 private:
  platform::Size size_;
  bool hdr10_;
  std::unique_ptr<platform::CompressionSession> session_;
  int frames_ = 0;
};

}  // namespace quorvane::engine
