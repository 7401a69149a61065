#pragma once

extern "C" {
#include <libavcodec/avcodec.h>
}

#include "base/handle.h"

namespace quorvane::platform {

/// libavcodec frees an object through a pointer to its pointer.
template <typename T, void (*Free)(T**)>
void freeAvObject(T* object) {
  Free(&object);
}
using AvContext = Handle<AVCodecContext, freeAvObject<AVCodecContext, avcodec_free_context>>;
using AvFrame = Handle<AVFrame, freeAvObject<AVFrame, av_frame_free>>;
using AvPacket = Handle<AVPacket, freeAvObject<AVPacket, av_packet_free>>;

}  // namespace quorvane::platform
