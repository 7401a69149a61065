// Tone mapping a 1080p HDR10 picture against decoding it, frame by frame in the same run. The stream
// and the decoder that the mapper is held against are the fixed reference's, so that the figure moves
// with the mapper alone; the product's decoder gives the mapper its pictures, and its time is printed.

#include <algorithm>
#include <chrono>
#include <future>

#include "comparison.h"
#include "engine/video/annex_b_split.h"
#include "engine/video/hdr10_tone_mapper.h"
#include "figures.h"
#include "platform/video_decompression.h"
#include "reference_hevc10.h"

namespace quorvane::bench {
namespace {

constexpr platform::Size k1080p{1920, 1080};
constexpr int kFrames = 90;

using Clock = std::chrono::steady_clock;

double millisecondsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Takes a copy, so the caller's values keep their order. With 90 values it returns index 45, the
// upper of the two middle ones. The list must not be empty.
double median(std::vector<double> values) {
  std::ranges::sort(values);
  return values[values.size() / 2];
}

/// A scrolling picture: every frame has new content all over, as a video does.
platform::Picture frameAt(int index) {
  platform::Picture picture(k1080p, platform::PixelFormat::Hdr10);
  for (int plane = 0; plane < 3; ++plane) {
    const int columns = plane == 0 ? k1080p.width : k1080p.width / 2;
    for (int y = 0; y < picture.rows(plane); ++y) {
      // The stride counts bytes, so it is added to the byte pointer before the cast to 16-bit
      // samples.
      auto* row = reinterpret_cast<uint16_t*>(picture.plane(plane) +
                                              static_cast<ptrdiff_t>(y) * picture.stride(plane));
      for (int x = 0; x < columns; ++x) {
        // Each frame shifts the pattern by six samples.
        const int moved = x + 6 * index;
        // Luma runs from 64 to 64 + 876 = 940, the limited range of 10-bit video. Chroma takes
        // nine levels from 512 - 360 = 152 to 512 + 360 = 872, in blocks of 24 samples. At x = 0,
        // y = 0 of frame 0, plane 1 gives (1 - 4) * 90 + 512 = 242.
        row[x] = static_cast<uint16_t>(plane == 0 ? 64 + (moved * 3 + y) % 877
                                                  : 512 + ((moved / 24 + y / 24 + plane) % 9 - 4) * 90);
      }
    }
  }
  return picture;
}

/// Splits an Annex B access unit into its parameter sets and its sample with 4-byte lengths.
struct Split {
  // Kept in stream order, because run() hands them to describeHevc by position.
  std::vector<Bytes> sets;
  Bytes sample;
};
Split split(const Bytes& annexB) {
  Split result;
  for (const ByteView unit : engine::splitAnnexB(annexB)) {
    // The HEVC unit type is the six bits below the top bit of the first byte: 0x40 gives 32, a
    // video parameter set. Types 33 and 34 are the sequence and picture parameter sets.
    const int type = (unit[0] >> 1) & 0x3F;
    if (type >= 32 && type <= 34) {
      result.sets.push_back(toBytes(unit));
    } else if (type != 39 && type != 40) {
      // Supplemental information, types 39 and 40, has been dropped by now. What is left gets its
      // length in front, highest byte first: a unit of 300 bytes starts with 00 00 01 2C.
      const auto length = static_cast<uint32_t>(unit.size());
      result.sample.insert(result.sample.end(),
                           {static_cast<uint8_t>(length >> 24), static_cast<uint8_t>(length >> 16),
                            static_cast<uint8_t>(length >> 8), static_cast<uint8_t>(length)});
      result.sample.insert(result.sample.end(), unit.begin(), unit.end());
    }
  }
  return result;
}

int run() {
  ReferenceHevc10 reference(k1080p.width, k1080p.height, 20000);
  std::vector<Bytes> stream;
  std::vector<Split> units;
  // The whole stream is encoded before any timing starts, so the encoder's work is in none of the
  // figures.
  for (int i = 0; i < kFrames; ++i) {
    const platform::Picture picture = frameAt(i);
    const uint8_t* const planes[3] = {picture.plane(0), picture.plane(1), picture.plane(2)};
    const int strides[3] = {picture.stride(0), picture.stride(1), picture.stride(2)};
    stream.push_back(reference.encode(planes, strides));
    units.push_back(split(stream.back()));
  }
  // Must hold before the three sets are indexed below.
  require(units[0].sets.size() == 3, "no parameter sets in the keyframe");
  const auto described = platform::describeHevc(units[0].sets[0], units[0].sets[1], units[0].sets[2], true);
  require(described.description.has_value(), "parameter sets unreadable");
  auto session =
      platform::createDecompressionSession(*described.description, platform::OutputFormat::Native420);
  require(session.session != nullptr, "no decoder");

  engine::Hdr10ToneMapper mapper;
  std::vector<double> decoding, referenceDecoding, mapping;
  for (size_t i = 0; i < units.size(); ++i) {
    const Split& unit = units[i];
    // Both decoders take the same frame within one pass of the loop, so a slow spell of the
    // machine tends to touch both.
    referenceDecoding.push_back(reference.decodeMs(stream[i]));
    // A promise can be set only once, so each frame gets its own. Waiting on it makes the measured
    // time last until the picture arrives, whichever thread delivers it, and keeps the promise
    // alive until the callback has set it.
    std::promise<platform::ImageRef> decoded;
    const auto start = Clock::now();
    require(session.session->decodeFrame(unit.sample, 0,
                                         [&](platform::DecodeStatus status, platform::ImageRef image) {
                                           // A failed decode still sets the promise, with null, so
                                           // the wait ends and the check below stops the run.
                                           decoded.set_value(status == platform::DecodeStatus::Ok ? image
                                                                                                  : nullptr);
                                         }) == platform::DecodeStatus::Ok,
            "a frame was refused");
    const platform::ImageRef image = decoded.get_future().get();
    decoding.push_back(millisecondsSince(start));
    require(image && image->layout == platform::ImageLayout::Yuv420P10, "a frame did not decode to 10 bits");
    const auto mapStart = Clock::now();
    require(mapper.toneMap10BitToBgra(*image) != nullptr, "tone mapping failed");
    mapping.push_back(millisecondsSince(mapStart));
  }
  printFigure("decode_1080p_main10_ms", median(decoding));
  printFigure("reference_decode_1080p_main10_ms", median(referenceDecoding));
  printFigure("tonemap_1080p_ms", median(mapping));
  // A mapping median of 2 ms against a reference median of 5 ms gives 0.4, which meets the target.
  // The three figures above carry no target.
  printFigure("tonemap_vs_decode", median(mapping) / median(referenceDecoding), atMost(0.5));
  return 0;
}

}  // namespace
}  // namespace quorvane::bench

int main() {
  return quorvane::bench::run();
}
