#include "platform/linux/codec/x264_session.h"

#include <x264.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <optional>

#include "base/band_pool.h"
#include "base/handle.h"
#include "platform/linux/codec/annex_b.h"
#include "platform/linux/codec/encoder_rate.h"

namespace quorvane::platform {
namespace {

using Encoder = Handle<x264_t, x264_encoder_close>;

/// x264 cuts each picture into a slice for each thread. A quarter of the cores is left to capture and
/// conversion, which read only what changed and run beside it on the next frame, and to the sending:
/// on eight cores six slices took a 1080p frame 0.7 ms sooner than four. Past eight, slices cost more
/// bits than they save time.
int sliceThreads() {
  constexpr int kMost = 8;
  return std::clamp(coreCount() * 3 / 4, 1, kMost);
}

/// x264 gives every picture the bits of one frame slot, whenever it comes: timing pictures by their
/// capture would cost a frame of delay, since x264 would wait for the next one to know how long this
/// one lasted. Pictures come when the screen changes, so the rate it is told is that of the slots a
/// picture waited. x264 counts a picture's share into the rate buffer once it has encoded it, so the
/// bits of a wait go to the pictures after it: pictures that come less often than the frame rate
/// carry the average over time. The buffer stays that of the rate itself.
void setRate(x264_param_t& param, Kbps bitrate, int slots = 1) {
  const EncoderRate rate = encoderRate(bitrate);
  param.rc.i_rc_method = X264_RC_ABR;
  param.rc.i_bitrate = param.rc.i_vbv_max_bitrate = rate.averageKbps * slots;
  param.rc.i_vbv_buffer_size = rate.bufferKbits;
}

/// Frame slots of time, handed to pictures as they come: the slots since the last picture, as far as
/// three, and never so many that one picture's extra slots come to more than a twentieth of a second.
/// With the buffer, that keeps any second within the fifth over the average that the rate allows, and
/// each picture's share well inside the buffer. Parts of a slot are carried to the next picture, so
/// that pictures have the bits of the time that passed and no more; a still screen banks nothing.
class SlotClock {
 public:
  explicit SlotClock(int fps) : fps_(fps) {
    constexpr int kMost = 3;
    constexpr int kExtraSlotsPerSecond = 20;
    most_ = std::clamp(1 + fps / kExtraSlotsPerSecond, 1, kMost);
  }

  [[nodiscard]] int slotsFor(Instant time) {
    if (!last_) {
      credit_ = 1;
    } else if (time > *last_) {
      credit_ += std::chrono::duration<double>(time - *last_).count() * fps_;
    }
    last_ = time;
    const int slots = std::clamp(static_cast<int>(std::floor(credit_)), 1, most_);
    credit_ -= slots;
    // More than part of a slot left is a wait beyond the most: the screen was still.
    credit_ = credit_ >= 1 ? 0 : std::max(credit_, -1.0);
    return slots;
  }

 private:
  int fps_;
  int most_ = 1;
  double credit_ = 0;  ///< Slots not yet handed out; below zero when a picture came early.
  std::optional<Instant> last_;
};

/// Threads share one picture in slices, since each picture in flight would be a frame of delay. No
/// adaptive quantisation: x264 studies every block of a picture for it before the slices start, which
/// at 1080p is half a millisecond of every frame, on one thread. CABAC and the 8×8 transform are worth
/// 1.5 to 3.4 dB to a desktop for a tenth of a millisecond.
std::optional<x264_param_t> paramsFor(const CompressionSettings& settings) {
  x264_param_t param;
  if (x264_param_default_preset(&param, "ultrafast", "zerolatency") < 0) return std::nullopt;
  param.i_log_level = X264_LOG_NONE;
  param.i_threads = sliceThreads();
  param.b_sliced_threads = 1;
  param.i_width = settings.size.width;
  param.i_height = settings.size.height;
  param.i_csp = X264_CSP_I420;
  param.i_fps_num = param.i_timebase_den = static_cast<uint32_t>(settings.fps);
  param.i_fps_den = param.i_timebase_num = 1;
  param.i_keyint_max = X264_KEYINT_MAX_INFINITE;
  param.i_scenecut_threshold = 0;
  param.i_bframe = 0;
  param.b_cabac = 1;
  param.analyse.b_transform_8x8 = 1;
  param.rc.i_aq_mode = X264_AQ_NONE;
  setRate(param, settings.bitrate);
  param.b_repeat_headers = 1;
  param.b_annexb = 1;
  constexpr int kBt709 = 1;
  param.vui.i_colorprim = param.vui.i_transfer = param.vui.i_colmatrix = kBt709;
  param.vui.b_fullrange = 0;
  return param;
}

class X264Session final : public CompressionSession {
 public:
  X264Session(const CompressionSettings& settings, Encoder encoder)
      : bitrate_(settings.bitrate),
        slots_(settings.fps),
        size_(settings.size),
        encoder_(std::move(encoder)) {}

  std::optional<AccessUnit> compress(const Picture& picture, const FrameOptions& options) override {
    if (picture.size() != size_ || picture.format() != PixelFormat::Sdr8) return std::nullopt;
    followBitrate(options.bitrate, slots_.slotsFor(options.time));

    x264_picture_t in;
    x264_picture_init(&in);
    in.img.i_csp = X264_CSP_I420;
    in.img.i_plane = 3;
    for (int plane = 0; plane < 3; ++plane) {
      in.img.plane[plane] = const_cast<uint8_t*>(picture.plane(plane));
      in.img.i_stride[plane] = picture.stride(plane);
    }
    in.i_pts = frameCount_++;
    in.i_type = options.forceKeyframe ? X264_TYPE_IDR : X264_TYPE_AUTO;
    if (options.boostQuality && !options.forceKeyframe && lastQuantiser_) {
      in.i_qpplus1 = boostedQuantiser(*lastQuantiser_) + 1;
    }

    x264_nal_t* units = nullptr;
    int unitCount = 0;
    x264_picture_t out;
    const int bytes = x264_encoder_encode(encoder_.get(), &units, &unitCount, &in, &out);
    if (bytes <= 0 || unitCount <= 0) return std::nullopt;
    if (!options.boostQuality) lastQuantiser_ = out.i_qpplus1 - 1;
    // The units follow one another in one buffer.
    return AccessUnit{
        .keyframe = out.b_keyframe != 0,
        .annexB = normalizeAnnexB({units[0].p_payload, static_cast<size_t>(bytes)}, VideoFormat::H264)};
  }

 private:
  /// A boost asks for a quantiser thirteen steps finer than the frames before: the rate control gives
  /// an unchanged picture about three steps finer than the moving ones before it, and a still picture
  /// needs ten more to come out sharp. The rate buffer pays for it over the frames after.
  [[nodiscard]] static int boostedQuantiser(int quantiser) {
    constexpr int kSteps = 13;
    return std::max(quantiser - kSteps, 0);
  }

  void followBitrate(Kbps bitrate, int slots) {
    if (bitrate == bitrate_ && slots == toldSlots_) return;
    x264_param_t param;
    x264_encoder_parameters(encoder_.get(), &param);
    setRate(param, bitrate, slots);
    if (x264_encoder_reconfig(encoder_.get(), &param) == 0) {
      bitrate_ = bitrate;
      toldSlots_ = slots;
    }
  }

  Kbps bitrate_;
  SlotClock slots_;
  int toldSlots_ = 1;  ///< The slots whose rate x264 was last told.
  Size size_;
  Encoder encoder_;
  int64_t frameCount_ = 0;
  std::optional<int> lastQuantiser_;  ///< Of the last frame that was not boosted.
};

}  // namespace

std::unique_ptr<CompressionSession> openX264Session(const CompressionSettings& settings) {
  std::optional<x264_param_t> param = paramsFor(settings);
  if (!param) return nullptr;
  Encoder encoder(x264_encoder_open(&*param));
  if (!encoder) return nullptr;
  return std::make_unique<X264Session>(settings, std::move(encoder));
}

}  // namespace quorvane::platform
