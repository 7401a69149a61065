#pragma once

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/opt.h>
}

#include <cstdint>
#include <stdexcept>
#include <string>

namespace quorvane::bench {

inline void check(bool condition, const char* what) {
  if (!condition) throw std::runtime_error(what);
}

/// An encoder and a decoder of one stream, with the picture that goes in and the one that comes out.
/// The contexts are opened by the owner; everything is freed here.
struct CodecPair {
  CodecPair() = default;
  ~CodecPair() {
    av_packet_free(&packet);
    av_frame_free(&decoded);
    av_frame_free(&picture);
    avcodec_free_context(&decoder);
    avcodec_free_context(&encoder);
  }
  CodecPair(const CodecPair&) = delete;
  CodecPair& operator=(const CodecPair&) = delete;

  /// An encoder of libavcodec's `name` at its ultrafast and zerolatency settings, never reordering, at
  /// an average of `kbps`, in limited range. The caller sets what is its own and opens it.
  const AVCodec* prepareEncoder(const char* name, AVPixelFormat format, int width, int height, int fps,
                                int kbps) {
    const AVCodec* codec = avcodec_find_encoder_by_name(name);
    if (codec == nullptr) throw std::runtime_error(std::string("libavcodec has no ") + name);
    encoder = avcodec_alloc_context3(codec);
    check(encoder != nullptr, "no memory for an encoder");
    encoder->width = width;
    encoder->height = height;
    encoder->pix_fmt = format;
    encoder->time_base = {1, fps};
    encoder->framerate = {fps, 1};
    encoder->bit_rate = int64_t{kbps} * 1000;
    encoder->max_b_frames = 0;
    encoder->color_range = AVCOL_RANGE_MPEG;
    av_opt_set(encoder->priv_data, "preset", "ultrafast", 0);
    av_opt_set(encoder->priv_data, "tune", "zerolatency", 0);
    return codec;
  }

  /// The decoder of `id` on slice threads, never holding a frame back; then the pictures and the packet.
  void openDecoder(AVCodecID id, int threads, AVPixelFormat format, int width, int height) {
    const AVCodec* codec = avcodec_find_decoder(id);
    check(codec != nullptr, "libavcodec has no such decoder");
    decoder = avcodec_alloc_context3(codec);
    check(decoder != nullptr, "no memory for a decoder");
    decoder->flags |= AV_CODEC_FLAG_LOW_DELAY;
    decoder->thread_type = FF_THREAD_SLICE;
    decoder->thread_count = threads;
    check(avcodec_open2(decoder, codec, nullptr) == 0, "the decoder did not open");

    picture = av_frame_alloc();
    decoded = av_frame_alloc();
    packet = av_packet_alloc();
    check(picture != nullptr && decoded != nullptr && packet != nullptr, "no memory for a picture");
    picture->format = format;
    picture->width = width;
    picture->height = height;
    check(av_frame_get_buffer(picture, 64) == 0, "no memory for a picture");
  }

  /// Zerolatency gives each frame's packet back before the next one is sent.
  bool encode() {
    picture->pts = frames++;
    if (avcodec_send_frame(encoder, picture) < 0) return false;
    av_packet_unref(packet);
    return avcodec_receive_packet(encoder, packet) == 0;
  }

  bool decode() {
    if (avcodec_send_packet(decoder, packet) < 0) return false;
    return avcodec_receive_frame(decoder, decoded) == 0;
  }

  AVCodecContext* encoder = nullptr;
  AVCodecContext* decoder = nullptr;
  AVFrame* picture = nullptr;
  AVFrame* decoded = nullptr;
  AVPacket* packet = nullptr;
  int64_t frames = 0;
};

}  // namespace quorvane::bench
