#include "platform/linux/codec/x264_session.h"

#include <cstdint>

extern "C" {
#include <x264.h>
}

#include <algorithm>
#include <optional>

#include "base/band_pool.h"
#include "base/handle.h"
#include "platform/linux/codec/annex_b.h"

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

/// The buffer bounds the largest frame, and so how long a frame can take to cross a path that runs at
/// the bit rate. An eighth of a second is inside the deadlines for sending.
void setBitrate(x264_param_t& params, Kbps bitrate) {
  constexpr int kBuffersPerSecond = 8;
  constexpr Kbps kLowest = 100_kbps;
  constexpr Kbps kHighest = 800'000_kbps;
  const int kbps = static_cast<int>(std::clamp(bitrate, kLowest, kHighest).value);
  params.rc.i_rc_method = X264_RC_ABR;
  params.rc.i_bitrate = params.rc.i_vbv_max_bitrate = kbps;
  params.rc.i_vbv_buffer_size = kbps / kBuffersPerSecond;
}

/// Threads share one picture, since each picture in flight would be a frame of delay. The fastest
/// preset, with the High profile's 8x8 transform and with arithmetic coding, which takes a fifth
/// fewer bits. Adaptive quantisation stays off: it studies every block of every picture on one thread
/// before the slices start, half a millisecond of a 1080p frame, and a boost does without it.
std::optional<x264_param_t> paramsFor(const CompressionSettings& settings) {
  x264_param_t params;
  if (x264_param_default_preset(&params, "ultrafast", "zerolatency") < 0) return std::nullopt;
  params.i_log_level = X264_LOG_NONE;
  params.i_csp = X264_CSP_I420;
  params.i_bitdepth = 8;
  params.i_width = settings.size.width;
  params.i_height = settings.size.height;
  params.i_fps_num = params.i_timebase_den = static_cast<uint32_t>(settings.fps);
  params.i_fps_den = params.i_timebase_num = 1;
  params.i_threads = sliceThreads();
  params.b_sliced_threads = 1;
  params.i_bframe = 0;
  params.i_keyint_max = X264_KEYINT_MAX_INFINITE;  // Keyframes come when the host asks for them.
  params.i_scenecut_threshold = 0;
  params.b_open_gop = 0;
  params.b_repeat_headers = 1;
  params.b_annexb = 1;
  params.analyse.b_transform_8x8 = 1;
  params.b_cabac = 1;
  params.rc.i_aq_mode = X264_AQ_NONE;
  params.vui.b_fullrange = 0;
  constexpr int kBt709 = 1;
  params.vui.i_colorprim = params.vui.i_transfer = params.vui.i_colmatrix = kBt709;
  setBitrate(params, settings.bitrate);
  if (x264_param_apply_profile(&params, "high") < 0) return std::nullopt;
  return params;
}

class X264Session final : public CompressionSession {
 public:
  X264Session(const CompressionSettings& settings, const x264_param_t& params, Encoder encoder)
      : settings_(settings), params_(params), encoder_(std::move(encoder)) {}

  std::optional<AccessUnit> compress(const Picture& picture, const FrameOptions& options) override {
    if (picture.size() != settings_.size || picture.format() != PixelFormat::Sdr8) return std::nullopt;
    followBitrate(options.bitrate);

    x264_picture_t in;
    x264_picture_init(&in);
    in.img.i_csp = X264_CSP_I420;
    in.img.i_plane = 3;
    for (int plane = 0; plane < 3; ++plane) {
      // x264 copies the picture before it returns, and writes nothing to it.
      in.img.plane[plane] = const_cast<uint8_t*>(picture.plane(plane));
      in.img.i_stride[plane] = picture.stride(plane);
    }
    in.i_pts = frameCount_++;
    if (options.forceKeyframe) in.i_type = X264_TYPE_IDR;
    const bool boosted = options.boostQuality && !options.forceKeyframe && chosenQp_;
    if (boosted) in.i_qpplus1 = boostedQp(*chosenQp_) + 1;

    x264_nal_t* units = nullptr;
    int count = 0;
    x264_picture_t out;
    const int size = x264_encoder_encode(encoder_.get(), &units, &count, &in, &out);
    if (size <= 0 || count <= 0) return std::nullopt;
    if (!boosted) chosenQp_ = out.i_qpplus1 - 1;
    // x264 lays the units out one after another.
    const ByteView stream(units[0].p_payload, static_cast<size_t>(size));
    return AccessUnit{.keyframe = out.b_keyframe != 0, .annexB = normalizeAnnexB(stream, VideoFormat::H264)};
  }

 private:
  /// A boost asks for a quantiser finer than the one that rate control last chose by itself, over the
  /// whole picture: sixteen steps, a sixth of the step size, which is what it took for a still
  /// picture to come out plainly sharper; ten steps hardly showed. The rate buffer still bounds the
  /// frame, row by row.
  [[nodiscard]] static int boostedQp(int chosen) {
    constexpr int kFiner = 16;
    constexpr int kFinest = 1;
    return std::max(chosen - kFiner, kFinest);
  }

  void followBitrate(Kbps bitrate) {
    if (bitrate == settings_.bitrate) return;
    x264_param_t wanted = params_;
    setBitrate(wanted, bitrate);
    if (x264_encoder_reconfig(encoder_.get(), &wanted) < 0) return;
    params_ = wanted;
    settings_.bitrate = bitrate;
  }

  CompressionSettings settings_;
  x264_param_t params_;
  Encoder encoder_;
  int64_t frameCount_ = 0;
  std::optional<int> chosenQp_;  ///< Of the last frame whose quantiser rate control chose.
};

}  // namespace

std::unique_ptr<CompressionSession> openX264Session(const CompressionSettings& settings) {
  std::optional<x264_param_t> params = paramsFor(settings);
  if (!params) return nullptr;
  Encoder encoder(x264_encoder_open(&*params));
  if (!encoder) return nullptr;
  return std::make_unique<X264Session>(settings, *params, std::move(encoder));
}

}  // namespace quorvane::platform
