#include "support/video/screening_room.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/imgutils.h>
#include <libavutil/pixdesc.h>
}

#include <cmath>

#include "base/text.h"
#include "support/eventually.h"

namespace quorvane::test {

using platform::Picture;
using platform::PixelFormat;

std::array<int, 3> Screened::samplesAt(int x, int y) const {
  const auto sample = [&](int plane, int column, int line) -> int {
    const uint8_t* row = picture->plane(plane) + line * picture->stride(plane);
    return picture->format() == PixelFormat::Hdr10 ? reinterpret_cast<const uint16_t*>(row)[column]
                                                   : row[column];
  };
  return {sample(0, x, y), sample(1, x / 2, y / 2), sample(2, x / 2, y / 2)};
}

bool Screened::shows(int x, int y, uint32_t colour) const {
  if (!picture) return false;
  const auto [luma, cb, cr] = samplesAt(x, y);
  const double grey = 1.1644 * (luma - 16);
  const auto isNear = [&](double value, int shift) { return std::abs(value - (colour >> shift & 0xFF)) < 8; };
  return isNear(grey + 1.7927 * (cr - 128), 16) &&
         isNear(grey - 0.2132 * (cb - 128) - 0.5329 * (cr - 128), 8) && isNear(grey + 2.1124 * (cb - 128), 0);
}

struct ScreeningRoom::Decoder {
  explicit Decoder(uint8_t codec)
      : context(
            avcodec_alloc_context3(avcodec_find_decoder(codec == 1 ? AV_CODEC_ID_H264 : AV_CODEC_ID_HEVC))) {
    avcodec_open2(context, context->codec, nullptr);
  }
  ~Decoder() {
    av_frame_free(&output);
    av_packet_free(&packet);
    avcodec_free_context(&context);
  }

  Screened decode(const host::EncodedMacFrame& frame) {
    av_packet_unref(packet);
    av_new_packet(packet, static_cast<int>(frame.annexB.size()));
    std::ranges::copy(frame.annexB, packet->data);
    if (avcodec_send_packet(context, packet) < 0 || avcodec_receive_frame(context, output) < 0)
      return {frame};

    const bool deep = output->format == AV_PIX_FMT_YUV420P10;
    auto picture = std::make_shared<Picture>(platform::Size{output->width, output->height},
                                             deep ? PixelFormat::Hdr10 : PixelFormat::Sdr8);
    for (int plane = 0; plane < 3; ++plane) {
      av_image_copy_plane(
          picture->plane(plane), picture->stride(plane), output->data[plane], output->linesize[plane],
          av_image_get_linesize(context->pix_fmt, output->width, plane), picture->rows(plane));
    }
    return {frame, picture, avcodec_profile_name(context->codec_id, context->profile),
            concat(av_color_primaries_name(output->color_primaries), " ",
                   av_color_transfer_name(output->color_trc), " ", av_color_space_name(output->colorspace))};
  }

  AVCodecContext* context;
  AVPacket* packet = av_packet_alloc();
  AVFrame* output = av_frame_alloc();
};

ScreeningRoom::ScreeningRoom() = default;
ScreeningRoom::~ScreeningRoom() = default;

host::VideoEncoder::OnEncoded ScreeningRoom::entrance() {
  return [this](const host::EncodedMacFrame& frame) {
    const std::lock_guard lock(mutex_);
    if (!decoder_) decoder_ = std::make_unique<Decoder>(frame.codec);
    screened_.push_back(decoder_->decode(frame));
  };
}

std::vector<Screened> ScreeningRoom::all() {
  const std::lock_guard lock(mutex_);
  return screened_;
}

bool ScreeningRoom::waitUntilShown(int x, int y, uint32_t colour, Micros limit) {
  return eventually(
      [&] {
        const std::lock_guard lock(mutex_);
        return !screened_.empty() && screened_.back().shows(x, y, colour);
      },
      limit);
}

}  // namespace quorvane::test
