/*
 * Encodes 10-bit pictures to HEVC and times their decoding, in two separate calls that share one
 * packet. encode returns a copy of the packet's bytes, and decodeMs puts such bytes back and times
 * the decoder alone. Later units build on earlier ones, so they must be decoded from the first on,
 * in the order of encoding.
 */
#include "reference_hevc10.h"

#include "codec_pair.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/opt.h>
}

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

namespace quorvane::bench {
namespace {

constexpr int kFps = 60;

}  // namespace

struct ReferenceHevc10::Codecs : CodecPair {
  Codecs(int width, int height, int bitrateKbps) {
    const AVCodec* x265 = prepareEncoder("libx265", AV_PIX_FMT_YUV420P10, width, height, kFps, bitrateKbps);
    encoder->color_primaries = AVCOL_PRI_BT2020;
    encoder->color_trc = AVCOL_TRC_SMPTE2084;
    encoder->colorspace = AVCOL_SPC_BT2020_NCL;
    // x265 takes these when it opens, so they are set before that. More frame threads would hold
    // pictures back, while encode expects a packet for each one.
    av_opt_set(encoder->priv_data, "x265-params", "frame-threads=1:keyint=-1:log-level=none:info=0", 0);
    check(avcodec_open2(encoder, x265, nullptr) == 0, "libx265 did not open");
    openDecoder(AV_CODEC_ID_HEVC, static_cast<int>(std::max(1U, std::thread::hardware_concurrency())),
                AV_PIX_FMT_YUV420P10, width, height);
  }
};

ReferenceHevc10::ReferenceHevc10(int width, int height, int bitrateKbps)
    : codecs_(std::make_unique<Codecs>(width, height, bitrateKbps)) {}

ReferenceHevc10::~ReferenceHevc10() = default;

std::vector<uint8_t> ReferenceHevc10::encode(const uint8_t* const planes[3], const int strides[3]) {
  Codecs& c = *codecs_;
  check(av_frame_make_writable(c.picture) == 0, "no memory for a picture");
  for (int plane = 0; plane < 3; ++plane) {
    // Odd sizes round chroma up, and a sample takes two bytes: 1920x1080 gives 1080 rows of 3840
    // bytes for Y, and 540 rows of 1920 for Cb and for Cr.
    const int rows = plane == 0 ? c.picture->height : (c.picture->height + 1) / 2;
    const int bytes = 2 * (plane == 0 ? c.picture->width : (c.picture->width + 1) / 2);
    for (int y = 0; y < rows; ++y) {
      std::memcpy(c.picture->data[plane] + static_cast<ptrdiff_t>(y) * c.picture->linesize[plane],
                  planes[plane] + static_cast<ptrdiff_t>(y) * strides[plane], bytes);
    }
  }
  check(c.encode(), "libx265 gave no packet");
  return {c.packet->data, c.packet->data + c.packet->size};
}

double ReferenceHevc10::decodeMs(const std::vector<uint8_t>& accessUnit) {
  Codecs& c = *codecs_;
  // av_new_packet overwrites the packet's fields without freeing what they held, so the old data
  // goes first. It also adds the padding that libavcodec needs past the end of its input.
  av_packet_unref(c.packet);
  check(av_new_packet(c.packet, static_cast<int>(accessUnit.size())) == 0, "no memory for a packet");
  std::memcpy(c.packet->data, accessUnit.data(), accessUnit.size());
  const auto start = std::chrono::steady_clock::now();
  const bool decoded = c.decode();
  const double ms =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  av_packet_unref(c.packet);
  check(decoded, "the HEVC decoder gave no picture");
  return ms;
}

}  // namespace quorvane::bench
