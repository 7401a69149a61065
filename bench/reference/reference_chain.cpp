/*
 * Takes a desktop picture through grab, conversion, encoding and decoding in a single call,
 * reading the clock at each boundary. Grabber owns the X connection and the shared memory that the
 * server writes into; Codecs holds the encoder, the decoder and the I420 picture that feeds them.
 * runFrame gives up at the first stage that fails.
 */
#include "reference_chain.h"

#include "codec_pair.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/opt.h>
}
#include <libyuv/convert.h>
#include <sys/shm.h>

#include <stdexcept>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>

namespace quorvane::bench {
namespace {

using Clock = std::chrono::steady_clock;

double millisecondsBetween(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double, std::milli>(to - from).count();
}

}  // namespace

struct ReferenceChain::Grabber {
  Grabber(const std::string& name, int width, int height) : width(width), height(height) {
    display = XOpenDisplay(name.c_str());
    check(display != nullptr, "cannot connect to the X server");
    check(XShmQueryExtension(display), "the X server has no shared memory");
    const int screen = DefaultScreen(display);
    image = XShmCreateImage(display, DefaultVisual(display, screen), DefaultDepth(display, screen), ZPixmap,
                            nullptr, &segment, width, height);
    check(image != nullptr && image->bits_per_pixel == 32, "the desktop does not have 32-bit pixels");
    segment.shmid =
        shmget(IPC_PRIVATE, static_cast<size_t>(image->bytes_per_line) * height, IPC_CREAT | 0600);
    segment.shmaddr = image->data = static_cast<char*>(shmat(segment.shmid, nullptr, 0));
    // Marks the segment for removal while it is mapped here. Linux keeps it until the last process
    // detaches and still lets the X server attach by id, so it does not outlive a benchmark that
    // dies.
    shmctl(segment.shmid, IPC_RMID, nullptr);
    check(segment.shmaddr != reinterpret_cast<char*>(-1), "no shared memory for a picture");
    XShmAttach(display, &segment);
  }
  // XSync waits until the server has handled the detach, and the memory is unmapped only after the
  // image that points into it is gone.
  ~Grabber() {
    XShmDetach(display, &segment);
    XSync(display, False);
    XDestroyImage(image);  // Frees the structure only: its data is the segment.
    shmdt(segment.shmaddr);
    XCloseDisplay(display);
  }
  Grabber(const Grabber&) = delete;
  Grabber& operator=(const Grabber&) = delete;

  bool grab() { return XShmGetImage(display, DefaultRootWindow(display), image, 0, 0, AllPlanes) != 0; }

  int width;
  int height;
  Display* display = nullptr;
  XShmSegmentInfo segment{};
  XImage* image = nullptr;
};

struct ReferenceChain::Codecs : CodecPair {
  Codecs(int width, int height, int bitrateKbps) {
    const AVCodec* x264 = prepareEncoder("libx264", AV_PIX_FMT_YUV420P, width, height, kFps, bitrateKbps);
    encoder->rc_max_rate = encoder->bit_rate;
    // One frame's share of the rate: 12,000,000 bits a second at 60 frames gives 200,000 bits, so
    // a large frame cannot borrow from its neighbours.
    encoder->rc_buffer_size = static_cast<int>(encoder->bit_rate / kFps);
    encoder->gop_size = -1;
    // Threads share the slices of one picture. Frame threads would hold pictures back, and
    // runFrame needs each packet in the same call.
    encoder->thread_type = FF_THREAD_SLICE;
    encoder->thread_count = kSliceThreads;
    encoder->colorspace = AVCOL_SPC_BT709;
    av_opt_set(encoder->priv_data, "x264-params", "keyint=infinite:scenecut=0:log=-1", 0);
    check(avcodec_open2(encoder, x264, nullptr) == 0, "libx264 did not open");
    openDecoder(AV_CODEC_ID_H264, kSliceThreads, AV_PIX_FMT_YUV420P, width, height);
  }
};

ReferenceChain::ReferenceChain(const std::string& display, int width, int height, int bitrateKbps)
    : grabber_(std::make_unique<Grabber>(display, width, height)),
      codecs_(std::make_unique<Codecs>(width, height, bitrateKbps)) {}

ReferenceChain::~ReferenceChain() = default;

std::optional<FrameTimes> ReferenceChain::runFrame() {
  const Clock::time_point captured = Clock::now();
  if (!grabber_->grab()) return std::nullopt;
  const Clock::time_point grabbed = Clock::now();
  AVFrame& picture = *codecs_->picture;
  // The encoder may still hold a reference to the last picture's buffer, and then this makes a new
  // one. That changes the data pointers, so they are read only afterwards. The time counts as
  // conversion.
  if (av_frame_make_writable(&picture) < 0) return std::nullopt;
  const XImage& image = *grabber_->image;
  libyuv::ARGBToI420(reinterpret_cast<const uint8_t*>(image.data), image.bytes_per_line, picture.data[0],
                     picture.linesize[0], picture.data[1], picture.linesize[1], picture.data[2],
                     picture.linesize[2], grabber_->width, grabber_->height);
  const Clock::time_point converted = Clock::now();
  if (!codecs_->encode()) return std::nullopt;
  const Clock::time_point encoded = Clock::now();
  if (!codecs_->decode()) return std::nullopt;
  const Clock::time_point ready = Clock::now();
  // Neighbouring stages share a clock reading, so the four add up to the total: readings at 0, 2,
  // 3, 8 and 10 ms give 2 + 1 + 5 + 2 = 10.
  return FrameTimes{.captured = captured,
                    .grabMs = millisecondsBetween(captured, grabbed),
                    .convertMs = millisecondsBetween(grabbed, converted),
                    .encodeMs = millisecondsBetween(converted, encoded),
                    .decodeMs = millisecondsBetween(encoded, ready),
                    .totalMs = millisecondsBetween(captured, ready)};
}

}  // namespace quorvane::bench
