#pragma once

extern "C" {
#include <libavcodec/avcodec.h>
}

#include <cstdint>
#include <stdexcept>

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
