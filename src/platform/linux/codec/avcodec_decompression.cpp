/*
 * Decodes video samples in software with libavcodec, on one worker thread per session, and hands
 * out 4:2:0 planes or BGRA pictures. `decodeFrame` turns a sample into Annex-B and queues it; the
 * worker takes jobs in order, decodes and converts without the lock, and calls the job's handler.
 * `mutex_` guards the queue, the count of unfinished frames and the invalid flag, while the codec,
 * packet and pool belong to the worker. Invalidating a session does not empty its queue: the
 * remaining handlers still run, with `InvalidSession`, before the worker ends. Decoder errors that
 * surface only as log messages reach the session through a log callback shared by the process.
 */
#include <libyuv/convert_argb.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
#include <libavutil/log.h>
}

#include <atomic>
#include <condition_variable>
#include <cstdarg>
#include <deque>
#include <map>
#include <thread>

#include "base/serial_queue.h"
#include "base/wake_ahead.h"
#include "platform/linux/codec/annex_b.h"
#include "platform/linux/codec/avcodec_handles.h"
#include "platform/video_decompression.h"

namespace quorvane::platform {
namespace {

using Context = AvContext;
using Frame = AvFrame;
using Packet = AvPacket;

/// Slice threads share one picture; frame threads would each hold one back. They follow the cores: a
/// stream cut into fewer slices leaves the others idle.
constexpr int kMostSliceThreads = 16;
// A minimum, not a limit: the pool grows while consumers hold more pictures, and shrinks again
// later.
constexpr int kPooledPictures = 4;

/// Slice threads drop a slice's error on the floor, and the frame comes out looking whole; the
/// decoder's error message is the one sure sign. Messages of the sessions' own decoders mark their
/// frame as damaged instead of being printed.
class DamageWatch {
 public:
  static DamageWatch& instance() {
    static DamageWatch watch;
    return watch;
  }
  void add(const void* context, std::atomic<bool>* damaged) {
    const std::lock_guard lock(mutex_);
    contexts_[context] = damaged;
  }
  // The callback stores through the pointer under the same mutex, so once this returns the
  // session's flag can go away.
  void remove(const void* context) {
    const std::lock_guard lock(mutex_);
    contexts_.erase(context);
  }

 private:
  // libavutil has one callback for the whole process, so messages are told apart by the context
  // that sent them.
  DamageWatch() { av_log_set_callback(&DamageWatch::onMessage); }

  static void onMessage(void* source, int level, const char* format, va_list arguments) {
    DamageWatch& watch = instance();
    {
      const std::lock_guard lock(watch.mutex_);
      if (const auto found = watch.contexts_.find(source); found != watch.contexts_.end()) {
        // Lower levels are graver, so this takes in fatal and panic messages too. Milder ones from
        // a session's decoder are dropped.
        if (level <= AV_LOG_ERROR) found->second->store(true);
        return;
      }
    }
    av_log_default_callback(source, level, format, arguments);
  }

  std::mutex mutex_;
  std::map<const void*, std::atomic<bool>*> contexts_;
};

AVCodecID codecId(StreamCodec codec) {
  return codec == StreamCodec::H264 ? AV_CODEC_ID_H264 : AV_CODEC_ID_HEVC;
}

/// The length-prefixed sample as Annex-B, or nothing when its lengths do not add up.
std::optional<Bytes> toAnnexB(ByteView sample) {
  // A length prefix and a start code both take four bytes, so the copy is rewritten in place. With
  // a prefix of 0 0 0 5, the five bytes after it stay put and `position` moves from 0 to 9.
  Bytes annexB(sample.begin(), sample.end());
  size_t position = 0;
  while (position < annexB.size()) {
    if (annexB.size() - position < 4) return std::nullopt;
    const size_t length = size_t{annexB[position]} << 24 | size_t{annexB[position + 1]} << 16 |
                          size_t{annexB[position + 2]} << 8 | annexB[position + 3];
    // The check above leaves at least four bytes, so the subtraction cannot wrap, whereas adding a
    // huge length to `position` might where size_t is 32 bits.
    if (length == 0 || length > annexB.size() - position - 4) return std::nullopt;
    std::ranges::copy(kStartCode, annexB.begin() + static_cast<ptrdiff_t>(position));
    position += 4 + length;
  }
  // An empty sample skips the loop and is refused like a malformed one.
  return annexB.empty() ? std::nullopt : std::optional(std::move(annexB));
}

Context openContext(const VideoDescription& description) {
  const AVCodec* codec = avcodec_find_decoder(codecId(description.codec));
  if (!codec) return nullptr;
  Context context(avcodec_alloc_context3(codec));
  if (!context) return nullptr;
  Bytes extradata;
  for (const Bytes& set : description.parameterSets) {
    extradata.insert(extradata.end(), std::begin(kStartCode), std::end(kStartCode));
    extradata.insert(extradata.end(), set.begin(), set.end());
  }
  // The context frees this with libavutil's allocator, so it must come from there. Bitstream
  // readers may read past the end, which is what the zeroed padding is for.
  context->extradata = static_cast<uint8_t*>(av_mallocz(extradata.size() + AV_INPUT_BUFFER_PADDING_SIZE));
  if (!context->extradata) return nullptr;
  std::ranges::copy(extradata, context->extradata);
  context->extradata_size = static_cast<int>(extradata.size());
  context->flags |= AV_CODEC_FLAG_LOW_DELAY;
  context->thread_type = FF_THREAD_SLICE;
  context->thread_count = std::min(coreCount(), kMostSliceThreads);
  // A damaged frame is reported, so that the viewer asks for a keyframe, and never shown.
  context->err_recognition = AV_EF_EXPLODE | AV_EF_BITSTREAM | AV_EF_BUFFER;
  context->error_concealment = 0;
  if (avcodec_open2(context.get(), codec, nullptr) < 0) return nullptr;
  return context;
}

class AvcodecDecompressionSession final : public DecompressionSession {
 public:
  AvcodecDecompressionSession(Context context, OutputFormat output)
      : context_(std::move(context)), output_(output), worker_([this] { run(); }) {
    // The worker already runs, but no job can reach it before the constructor returns, so the
    // context is registered before anything is decoded.
    DamageWatch::instance().add(context_.get(), &damaged_);
  }

  ~AvcodecDecompressionSession() override {
    // The order matters: the worker ends only once the session is invalid, and the decoder may log
    // until the worker has been joined. A handler must not destroy the session, since it runs on
    // the thread that is joined here.
    invalidate();
    worker_.join();
    DamageWatch::instance().remove(context_.get());
  }

  DecodeStatus decodeFrame(ByteView sample, int64_t presentationUs, OutputHandler handler) override {
    // Done before locking, so that copying a large sample does not hold up the worker. The handler
    // is called only for a sample that is accepted with `Ok`.
    std::optional<Bytes> annexB = toAnnexB(sample);
    {
      const std::lock_guard lock(mutex_);
      if (invalid_) return DecodeStatus::InvalidSession;
      if (!annexB) return DecodeStatus::BadData;
      jobs_.push_back({std::move(*annexB), presentationUs, std::move(handler)});
      ++unfinished_;
    }
    ahead_.signal();
    // The worker and the callers waiting for frames share this condition variable; waking just one
    // could pick a waiter and leave the worker asleep.
    changed_.notify_all();
    return DecodeStatus::Ok;
  }

  void expectFrame(Instant from, Instant until) override {
    {
      const std::lock_guard lock(mutex_);
      ahead_.expect(from, until);
    }
    changed_.notify_all();
  }

  // Must not be called from a handler: its own frame counts as unfinished until it returns.
  void waitForAsynchronousFrames() override {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return unfinished_ == 0; });
  }

  // Returns without waiting. A frame that is being decoded still reports its own result.
  void invalidate() override {
    {
      const std::lock_guard lock(mutex_);
      invalid_ = true;
    }
    ahead_.signal();
    changed_.notify_all();
  }

 private:
  struct Job {
    Bytes annexB;
    int64_t presentationUs;
    OutputHandler handler;
  };

  void run() {
    nameThisThread("quorvane-decode");
    std::unique_lock lock(mutex_);
    while (true) {
      while (!invalid_ && jobs_.empty()) {
        ahead_.waitOn(changed_, lock, std::nullopt);
      }
      ahead_.met();
      // The queue can be empty here only after invalidation, so the thread leaves no accepted job
      // without its handler call.
      if (jobs_.empty()) return;
      Job job = std::move(jobs_.front());
      jobs_.pop_front();
      const bool invalid = invalid_;
      // Decoding and the handler run unlocked, so other threads can queue frames meanwhile and a
      // handler may call `decodeFrame` itself.
      lock.unlock();
      auto [status, image] = invalid ? std::pair{DecodeStatus::InvalidSession, ImageRef{}} : decode(job);
      job.handler(status, std::move(image));
      // Whatever the handler captured is released before the frame counts as finished, and outside
      // the lock, as its destructors may run any code.
      job = {};
      lock.lock();
      --unfinished_;
      changed_.notify_all();
    }
  }

  std::pair<DecodeStatus, ImageRef> decode(const Job& job) {
    av_packet_unref(packet_.get());
    if (av_new_packet(packet_.get(), static_cast<int>(job.annexB.size())) < 0)
      return {DecodeStatus::Malfunction, {}};
    std::ranges::copy(job.annexB, packet_->data);
    packet_->pts = job.presentationUs;
    // Cleared before the packet is sent and read after the frames are drained, so that a complaint
    // from either step counts against this sample.
    damaged_ = false;
    const int sent = avcodec_send_packet(context_.get(), packet_.get());
    if (sent == AVERROR_INVALIDDATA) return {DecodeStatus::BadData, {}};
    if (sent < 0) return {DecodeStatus::Malfunction, {}};
    Frame newest;
    // Drained until the decoder wants more input, since it may refuse a packet while frames wait.
    // If several come out, only the last is kept.
    while (true) {
      Frame frame(av_frame_alloc());
      if (!frame) return {DecodeStatus::Malfunction, {}};
      const int received = avcodec_receive_frame(context_.get(), frame.get());
      if (received == AVERROR(EAGAIN) || received == AVERROR_EOF) break;
      if (received == AVERROR_INVALIDDATA) return {DecodeStatus::BadData, {}};
      if (received < 0) return {DecodeStatus::Malfunction, {}};
      newest = std::move(frame);
    }
    if (damaged_) return {DecodeStatus::BadData, {}};
    // No picture yet is not an error: the handler gets `Ok` with an empty image.
    if (!newest) return {DecodeStatus::Ok, {}};
    // Tested before the general check below, which would report this flag as mere bad data.
    if (newest->decode_error_flags & FF_DECODE_ERROR_MISSING_REFERENCE)
      return {DecodeStatus::ReferenceMissing, {}};
    if (newest->decode_error_flags != 0 || (newest->flags & AV_FRAME_FLAG_CORRUPT) != 0)
      return {DecodeStatus::BadData, {}};
    return present(std::move(newest));
  }

  std::pair<DecodeStatus, ImageRef> present(Frame frame) {
    DecodedImage native;
    native.size = {frame->width, frame->height};
    // The YUVJ formats mean full range by themselves, even where the range field is unset.
    native.fullRange = frame->color_range == AVCOL_RANGE_JPEG || frame->format == AV_PIX_FMT_YUVJ420P ||
                       frame->format == AV_PIX_FMT_YUVJ422P || frame->format == AV_PIX_FMT_YUVJ444P;
    switch (frame->format) {
      case AV_PIX_FMT_YUV420P:
      case AV_PIX_FMT_YUVJ420P:
        native.layout = ImageLayout::Yuv420;
        break;
      case AV_PIX_FMT_YUV420P10LE:
        native.layout = ImageLayout::Yuv420P10;
        break;
      case AV_PIX_FMT_YUV422P:
      case AV_PIX_FMT_YUVJ422P:
      case AV_PIX_FMT_YUV444P:
      case AV_PIX_FMT_YUVJ444P:
        // Leaves before the planes are filled in: the conversion takes them from the frame, and
        // only size and range from `native`.
        return fullChromaToBgra(*frame, native);
      default:
        return {DecodeStatus::Unsupported, {}};
    }
    for (int plane = 0; plane < 3; ++plane) {
      native.planes[plane] = frame->data[plane];
      native.strides[plane] = frame->linesize[plane];
    }
    if (output_ == OutputFormat::Native420) {
      // Nothing is copied: the planes point into the frame, which the image's owner frees with the
      // last reference.
      native.owner = std::shared_ptr<AVFrame>(frame.release(), [](AVFrame* f) { av_frame_free(&f); });
      return {DecodeStatus::Ok, std::make_shared<const DecodedImage>(std::move(native))};
    }
    ImageRef converted = convertToBgraInBands(native, poolFor(native.size));
    if (!converted) return {DecodeStatus::Unsupported, {}};
    return {DecodeStatus::Ok, std::move(converted)};
  }

  /// Hosts of other platforms may send chroma at full height or full resolution. The window draws
  /// 4:2:0 or BGRA, so such a picture becomes BGRA, whatever the session hands out.
  std::pair<DecodeStatus, ImageRef> fullChromaToBgra(const AVFrame& frame, const DecodedImage& native) {
    uint8_t* pixels = nullptr;
    ImageRef converted = poolFor(native.size).acquire(pixels);
    if (!converted) return {DecodeStatus::Malfunction, {}};
    const libyuv::YuvConstants* matrix =
        native.fullRange ? &libyuv::kYuvF709Constants : &libyuv::kYuvH709Constants;
    const bool fullWidth = frame.format == AV_PIX_FMT_YUV444P || frame.format == AV_PIX_FMT_YUVJ444P;
    const auto convert = fullWidth ? &libyuv::I444ToARGBMatrix : &libyuv::I422ToARGBMatrix;
    // libyuv names ARGB after a little-endian word, so the bytes in memory run B, G, R, A. Rows
    // are packed: a width of 1920 gives a stride of 7680.
    const bool done = convert(frame.data[0], frame.linesize[0], frame.data[1], frame.linesize[1],
                              frame.data[2], frame.linesize[2], pixels, native.size.width * 4, matrix,
                              native.size.width, native.size.height) == 0;
    if (!done) return {DecodeStatus::Unsupported, {}};
    return {DecodeStatus::Ok, std::move(converted)};
  }

  /// The BGRA pictures of this size, made anew when the stream's size changes.
  BgraPool& poolFor(Size size) {
    // Pictures of the old size that are still held outlive their pool, because each shares
    // ownership of its buffer.
    if (!pool_ || pool_->size() != size) pool_ = std::make_unique<BgraPool>(size, kPooledPictures);
    return *pool_;
  }

  Context context_;  ///< Used by the worker alone.
  OutputFormat output_;
  Packet packet_{av_packet_alloc()};
  std::unique_ptr<BgraPool> pool_;
  std::atomic<bool> damaged_ = false;  ///< The decoder has complained since the packet was sent.

  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Job> jobs_;
  int unfinished_ = 0;  ///< Accepted frames whose handler has not returned.
  bool invalid_ = false;
  WakeAhead ahead_;
  std::thread worker_;  ///< Last, so that it starts after everything it uses.
};

}  // namespace

Created createDecompressionSession(const VideoDescription& description, OutputFormat output) {
  Context context = openContext(description);
  // Every failure to open looks the same to the caller, be it a missing decoder, lack of memory or
  // refused parameter sets.
  if (!context) return {DecodeStatus::Unsupported, nullptr};
  return {DecodeStatus::Ok, std::make_unique<AvcodecDecompressionSession>(std::move(context), output)};
}

bool canDecode(StreamCodec codec, int bitDepth) {
  if (!avcodec_find_decoder(codecId(codec))) return false;
  // Ten bits pass for HEVC alone: H.264 with a depth of 10 gives false.
  return bitDepth == 8 || (codec == StreamCodec::Hevc && bitDepth == 10);
}

}  // namespace quorvane::platform
