#include "platform/linux/codec/x265_session.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/opt.h>
}

#include <cstring>
#include <memory>
#include <thread>
#include <utility>

#include "base/band_pool.h"
#include "base/freed_memory.h"
#include "base/serial_queue.h"
#include "base/text.h"
#include "platform/compression_session.h"
#include "platform/linux/codec/annex_b.h"
#include "platform/linux/codec/avcodec_handles.h"
#include "platform/linux/codec/encoder_rate.h"
#include "platform/linux/codec/x265_tables.h"

namespace quorvane::platform {
namespace {

using Context = AvContext;
using Frame = AvFrame;
using Packet = AvPacket;

void setBitrate(AVCodecContext& context, Kbps bitrate) {
  const EncoderRate rate = encoderRate(bitrate);
  context.bit_rate = context.rc_max_rate = int64_t{rate.averageKbps} * 1000;
  context.rc_buffer_size = rate.bufferKbits * 1000;
}

void describeColours(AVCodecContext& context, bool hdr10) {
  context.pix_fmt = hdr10 ? AV_PIX_FMT_YUV420P10 : AV_PIX_FMT_YUV420P;
  context.color_range = AVCOL_RANGE_MPEG;
  context.color_primaries = hdr10 ? AVCOL_PRI_BT2020 : AVCOL_PRI_BT709;
  context.color_trc = hdr10 ? AVCOL_TRC_SMPTE2084 : AVCOL_TRC_BT709;
  context.colorspace = hdr10 ? AVCOL_SPC_BT2020_NCL : AVCOL_SPC_BT709;
}

/// x265 runs its rows in a pool, each row two blocks behind the one above. What does not shrink with
/// the pool is its study of each picture before the rows start, about 3 ms at 1080p on the caller's
/// thread alone; the rows do, with one thread for each core, as far as sixteen.
int waveThreads() {
  constexpr int kMost = 16;
  return std::clamp(coreCount(), 1, kMost);
}

/// The pool's threads share one picture, since each picture in flight would be a frame of delay, in
/// rows that follow one another down the picture (wavefront); x265's slices would hold a picture back.
/// Blocks of 16 pixels rather than 32 give the wavefront twice the rows and x265 one block size to
/// weigh: in a 1080p60 session about one picture in a hundred was passed over, against two to seven,
/// although a keyframe takes about a third longer. Adaptive quantisation is on because x265 ignores a
/// quality boost without it (at any strength, zero included). x265 shares the rate buffer out row by
/// row as its threads get there, so a busy machine would change what a picture looks like, unless the
/// share is made the same on every run.
void tuneForLatency(AVCodecContext& context) {
  const auto set = [&](const char* name, const std::string& value) {
    av_opt_set(context.priv_data, name, value.c_str(), 0);
  };
  set("preset", "ultrafast");
  set("tune", "zerolatency");
  set("forced-idr", "1");
  context.max_b_frames = 0;
  set("x265-params",
      concat("keyint=-1:scenecut=0:open-gop=0:aq-mode=1:aq-strength=0.3:frame-threads=1:"
             "selective-sao=1:const-vbv=1:repeat-headers=1:info=0:log-level=none:ctu=16:pools=",
             waveThreads()));
}

Context openContext(const CompressionSettings& settings) {
  const AVCodec* codec = avcodec_find_encoder_by_name("libx265");
  Context context(codec ? avcodec_alloc_context3(codec) : nullptr);
  if (!context) return nullptr;
  context->log_level_offset = AV_LOG_TRACE;  // Statistics at every start and stop would flood the host's log.
  context->width = settings.size.width;
  context->height = settings.size.height;
  context->framerate = {settings.fps, 1};
  context->time_base = {1, settings.fps};
  describeColours(*context, settings.format == VideoFormat::HevcHdr10);
  setBitrate(*context, settings.bitrate);
  tuneForLatency(*context);
  if (avcodec_open2(context.get(), codec, nullptr) < 0) return nullptr;
  return context;
}

/// A boost asks for a finer quantiser over the whole picture; the rate buffer still bounds the frame.
/// Other frames get an offset of zero: x265 recycles its frames, and crashes when one that began
/// without offsets is given some.
void setQuantiserOffset(AVFrame& frame, bool boost) {
  const AVRational shareOfRange{boost ? -1 : 0, 5};
  const AVFrameSideData* data =
      av_frame_new_side_data(&frame, AV_FRAME_DATA_REGIONS_OF_INTEREST, sizeof(AVRegionOfInterest));
  if (data == nullptr) return;
  *reinterpret_cast<AVRegionOfInterest*>(data->data) = {.self_size = sizeof(AVRegionOfInterest),
                                                        .top = 0,
                                                        .bottom = frame.height,
                                                        .left = 0,
                                                        .right = frame.width,
                                                        .qoffset = shareOfRange};
}

/// x265 lets go of its loop filter's row buffers at close only if the last picture it filtered used
/// sample adaptive offset, and otherwise leaves them behind: about 200 KB at 1080p for every encoder
/// opened. So SAO runs on keyframes only (selective-sao=1), and an HEVC encoder ends on a keyframe
/// that nobody sees. That keyframe, like every frame, carries quantiser offsets.
void endOnKeyframe(AVCodecContext& context) {
  const Frame frame(av_frame_alloc());
  if (!frame) return;
  frame->format = context.pix_fmt;
  frame->width = context.width;
  frame->height = context.height;
  if (av_frame_get_buffer(frame.get(), 0) < 0) return;
  for (const AVBufferRef* buffer : frame->buf) {
    if (buffer != nullptr) std::memset(buffer->data, 0, buffer->size);
  }
  frame->pict_type = AV_PICTURE_TYPE_I;
  setQuantiserOffset(*frame, false);
  const Packet packet(av_packet_alloc());
  if (!packet || avcodec_send_frame(&context, frame.get()) < 0) return;
  while (avcodec_receive_packet(&context, packet.get()) == 0) av_packet_unref(packet.get());
}

class X265Session final : public CompressionSession {
 public:
  X265Session(const CompressionSettings& settings, std::unique_ptr<X265Tables> tables, Context context)
      : settings_(settings), tables_(std::move(tables)), context_(std::move(context)) {}
  ~X265Session() override { endOnKeyframe(*context_); }
  X265Session(const X265Session&) = delete;
  X265Session& operator=(const X265Session&) = delete;

  std::optional<AccessUnit> compress(const Picture& picture, const FrameOptions& options) override {
    const bool hdr10 = settings_.format == VideoFormat::HevcHdr10;
    if (picture.size() != settings_.size || hdr10 != (picture.format() == PixelFormat::Hdr10))
      return std::nullopt;
    followBitrate(options);

    const Frame frame = borrow(picture);
    if (!frame || !packet_) return std::nullopt;
    frame->pts = frameCount_++;
    if (options.forceKeyframe) frame->pict_type = AV_PICTURE_TYPE_I;
    setQuantiserOffset(*frame, options.boostQuality);
    if (avcodec_send_frame(context_.get(), frame.get()) < 0) return std::nullopt;
    if (avcodec_receive_packet(context_.get(), packet_.get()) < 0) return std::nullopt;

    AccessUnit unit{
        .keyframe = (packet_->flags & AV_PKT_FLAG_KEY) != 0,
        .annexB = normalizeAnnexB({packet_->data, static_cast<size_t>(packet_->size)}, settings_.format)};
    if (unit.keyframe) lastKeyframe_ = options.time;
    return unit;
  }

 private:
  /// A frame over the picture's own bytes. Both encoders have read them by the time they give the packet.
  [[nodiscard]] Frame borrow(const Picture& picture) const {
    Frame frame(av_frame_alloc());
    if (!frame) return nullptr;
    frame->format = context_->pix_fmt;
    frame->width = context_->width;
    frame->height = context_->height;
    for (int plane = 0; plane < 3; ++plane) {
      frame->data[plane] = const_cast<uint8_t*>(picture.plane(plane));
      frame->linesize[plane] = picture.stride(plane);
      // libavcodec would copy a frame that has no buffers.
      frame->buf[plane] = av_buffer_create(
          frame->data[plane], static_cast<size_t>(picture.stride(plane) * picture.rows(plane)),
          [](void*, uint8_t*) {}, nullptr, AV_BUFFER_FLAG_READONLY);
    }
    return frame;
  }

  void followBitrate(const FrameOptions& options) {
    if (options.bitrate == settings_.bitrate || !isWorthReopening(options)) return;
    CompressionSettings wanted = settings_;
    wanted.bitrate = options.bitrate;
    if (Context reopened = openContext(wanted)) {
      retire(std::exchange(context_, std::move(reopened)));
      settings_ = wanted;
    }
  }

  /// That last keyframe takes as long as any other, about 30 ms at 1080p. A stream that ends can spare
  /// it, but one whose encoder reopens for a new bit rate goes on meanwhile: the old encoder ends on a
  /// thread of the session's, holding the tables until it has gone, and gives back what it freed.
  void retire(Context old) {
    if (!retiring_) retiring_.emplace("quorvane.x265");
    auto ending = std::make_shared<std::pair<std::unique_ptr<X265Tables>, Context>>(
        std::make_unique<X265Tables>(), std::move(old));
    retiring_->post([ending] {
      endOnKeyframe(*ending->second);
      ending->second.reset();
      ending->first.reset();
      returnFreedMemory();
    });
  }

  /// libavcodec gives x265 its bit rate only when it opens, and opening costs a keyframe. So a change
  /// rides on a keyframe that is due anyway, or waits the longer the less it matters.
  [[nodiscard]] bool isWorthReopening(const FrameOptions& options) const {
    constexpr Micros kWaitWhenFarTooFast = 250ms;
    constexpr Micros kWaitWhenClearlyOff = 2s;
    constexpr Micros kWaitOtherwise = 5s;
    if (options.forceKeyframe) return true;
    if (options.boostQuality) return false;  // A keyframe would blur what is about to be sharpened.
    const Micros waited = options.time - lastKeyframe_;
    if (settings_.bitrate > options.bitrate.percent(115)) return waited >= kWaitWhenFarTooFast;
    if (settings_.bitrate > options.bitrate || settings_.bitrate < options.bitrate.percent(80)) {
      return waited >= kWaitWhenClearlyOff;
    }
    return waited >= kWaitOtherwise;
  }

  CompressionSettings settings_;
  std::unique_ptr<X265Tables> tables_;  ///< Outlives the context.
  Context context_;
  Packet packet_{av_packet_alloc()};
  int64_t frameCount_ = 0;
  Instant lastKeyframe_;
  std::optional<SerialQueue> retiring_;  ///< Encoders replaced in the stream, ending.
};

}  // namespace

std::unique_ptr<CompressionSession> openX265Session(const CompressionSettings& settings) {
  auto tables = std::make_unique<X265Tables>();
  Context context = openContext(settings);
  if (!context) return nullptr;
  return std::make_unique<X265Session>(settings, std::move(tables), std::move(context));
}

}  // namespace quorvane::platform
