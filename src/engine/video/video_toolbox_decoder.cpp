/*
 * Decodes H.264 and HEVC access units and keeps the newest picture ready for the window.
 * Core::decode sorts the units, makes or replaces the session under sessionLock_ and submits the
 * sample with the lock released. The session answers through onOutput, which converts the picture
 * if need be, stores it in the handoff and tells the owner; the window then takes it as an image
 * or as planes. A failure either rebuilds the session or asks for a keyframe, and a generation
 * number keeps late failures from touching a newer stream.
 */
#include "engine/video/video_toolbox_decoder.h"

#include <atomic>
#include <mutex>

#include "base/serial_queue.h"
#include "base/text.h"
#include "base/time.h"
#include "engine/video/annex_b_split.h"
#include "engine/video/bgra_on_demand.h"
#include "engine/video/frame_handoff.h"
#include "engine/video/hdr10_tone_mapper.h"
#include "engine/video/parameter_sets.h"

namespace quorvane::engine {

using platform::DecodeStatus;
using platform::ImageRef;
using transport::DecodeFrameContext;
using transport::DecodeFrameResult;

namespace {

constexpr uint8_t kH264 = 1;
constexpr uint8_t kHevc = 2;
/// Unforced reset notices are at least this far apart, counted from the last notice passed on.
constexpr uint64_t kResetNoticeIntervalUs = 250'000;
/// Ordinary asynchronous failures in a row that call for a keyframe.
constexpr int kFailuresBeforeNotice = 3;

uint64_t nowUs() {
  return toTimestampUs(monotonicNow());
}

// Gives 0 when the times are out of order, where the unsigned difference would wrap to a huge
// value; 1500 to 4000 us gives 2.5 ms.
double msBetween(uint64_t earlier, uint64_t later) {
  return later < earlier ? 0 : static_cast<double>(later - earlier) / 1000.0;
}

int32_t code(DecodeStatus status) {
  return static_cast<int32_t>(status);
}

bool needsRebuild(DecodeStatus status) {
  return status == DecodeStatus::InvalidSession || status == DecodeStatus::Malfunction;
}

// Here the session is kept and only the stream needs mending, unlike the statuses of needsRebuild,
// which condemn the session.
bool needsKeyframe(DecodeStatus status) {
  return status == DecodeStatus::BadData || status == DecodeStatus::ReferenceMissing;
}

// Puts each unit's length before it in four big-endian bytes, where the start code was: a unit of
// 300 bytes follows 00 00 01 2C.
Bytes lengthPrefixed(const std::vector<ByteView>& units) {
  Bytes sample;
  for (const ByteView unit : units) {
    const auto length = static_cast<uint32_t>(unit.size());
    sample.insert(sample.end(), {static_cast<uint8_t>(length >> 24), static_cast<uint8_t>(length >> 16),
                                 static_cast<uint8_t>(length >> 8), static_cast<uint8_t>(length)});
    sample.insert(sample.end(), unit.begin(), unit.end());
  }
  return sample;
}

}  // namespace

/// The decoder's state, shared with the work it has started: output handlers and recovery tasks hold
/// it weakly. `sessionLock_` guards the stream; a session that is given up waits in `retired_` until
/// the lock is released.
class VideoToolboxDecoder::Core : public std::enable_shared_from_this<Core> {
 public:
  using SessionPtr = std::shared_ptr<platform::DecompressionSession>;

  Core(VideoToolboxDecoder& owner, SessionMaker makeSession)
      : owner_(owner), makeSession_(std::move(makeSession)) {}

  bool decode(uint8_t codec, ByteView annexB, uint64_t timestampUs, bool nativeHdr10,
              const DecodeFrameContext& context, Completion completion);
  void expectFrame(Instant from, Instant until) {
    // Held for a moment only: the session's lock nests inside it and is never held across a call out.
    const std::lock_guard lock(sessionLock_);
    if (session_) session_->expectFrame(from, until);
  }
  void reset();
  void invalidateForLifecycle(const std::string& reason);
  /// Runs the recoveries that are due and lets no more start.
  void stopRecovery() {
    // Moved out under the lock but destroyed after it, because the recoveries that still run take
    // sessionLock_ themselves. The null pointer left behind stops handleAsyncDecodeError and
    // unlock from posting more.
    std::unique_ptr<SerialQueue> queue;
    {
      const std::lock_guard lock(sessionLock_);
      queue = std::move(recoveryQueue_);
    }
  }

  FrameHandoff handoff;
  BgraOnDemand bgra;
  /// The window last asked for an image rather than planes: it draws BGRA.
  std::atomic<bool> imagesWanted = false;

 private:
  struct Submission {
    SessionPtr session;
    uint64_t generation = 0;
  };
  struct InFlight {
    uint64_t generation;
    /// Only compared: a session exists while its frames' handlers run.
    const platform::DecompressionSession* session;
    uint64_t sequence;
    Completion completion;
    double qMs;
    DecodeFrameContext context;
    uint64_t submittedUs;
  };

  DecodeStatus submit(const Submission& target, ByteView sample, uint64_t timestampUs, InFlight frame);
  void onOutput(const InFlight& frame, DecodeStatus status, ImageRef image);
  [[nodiscard]] ImageRef displayable(const ImageRef& image, bool hdr10);

  void notifySessionResetNeeded(const std::string& reason, bool force);
  void handleAsyncDecodeError(DecodeStatus status, uint64_t generation,
                              const platform::DecompressionSession* session);
  Submission rebuildSessionAfterFailure(uint64_t failedGeneration, const std::string& reason);

  void recreateH264SessionLocked(const Bytes& sps, const Bytes& pps);
  void recreateHevcSessionLocked(const Bytes& vps, const Bytes& sps, const Bytes& pps, bool hdr10);
  bool createDecompressionSessionLocked(platform::VideoDescription description, bool hdr10,
                                        const std::string& label);
  [[nodiscard]] std::string labelLocked() const;
  [[nodiscard]] bool tenBitLocked() const { return activeHdr10_ && activeCodec_ == kHevc; }
  /// Ends the given-up sessions outside the lock.
  void unlock(std::unique_lock<std::mutex>& lock);

  void log(const std::string& message) const {
    if (owner_.onLog) owner_.onLog("Decoder", message);
  }

  VideoToolboxDecoder& owner_;  ///< Its callbacks are set once, before the first frame.
  const SessionMaker makeSession_;

  std::mutex sessionLock_;
  SessionPtr session_;
  std::optional<platform::VideoDescription> formatDesc_;
  uint8_t activeCodec_ = 0;
  bool activeHdr10_ = false;
  // Raised when the stream changes, by a rebuild and by both kinds of reset, but not when new
  // parameter sets replace the session; that case is told by comparing session pointers.
  uint64_t sessionGeneration_ = 0;
  int consecutiveDecodeErrors_ = 0;
  uint64_t lastResetNotifyUs_ = 0;
  ParameterSets sets_;
  std::vector<SessionPtr> retired_;

  // Not set back even by reset(), so pictures of a new session count as newer than the one held in
  // the handoff.
  std::atomic<uint64_t> submissions_{0};
  Hdr10ToneMapper hdrToneMapper_;
  std::unique_ptr<SerialQueue> recoveryQueue_ = std::make_unique<SerialQueue>("com.quorvane.vt.recovery");
};

void VideoToolboxDecoder::Core::unlock(std::unique_lock<std::mutex>& lock) {
  std::vector<SessionPtr> ended = std::move(retired_);
  retired_.clear();
  for (const SessionPtr& session : ended) session->invalidate();
  // Ending a session joins its thread, which may be the calling one when an owner calls back from a
  // picture's callback: the recovery thread ends them instead.
  if (recoveryQueue_ && !ended.empty()) recoveryQueue_->post([ended = std::move(ended)] {});
  lock.unlock();
}

// True means that a session took the frame and its outcome comes through onOutput. On the returns
// before the first submit, such as for missing parameter sets or a unit of nothing else, the
// completion is not called.
bool VideoToolboxDecoder::Core::decode(uint8_t codec, ByteView annexB, uint64_t timestampUs, bool nativeHdr10,
                                       const DecodeFrameContext& context, Completion completion) {
  const std::vector<ByteView> units = splitAnnexB(annexB);
  if (units.empty()) return false;

  std::unique_lock lock(sessionLock_);
  // Codec 0 counts as H.264, so a change between 0 and 1 does not start the stream afresh.
  const uint8_t normalised = codec == 0 ? kH264 : codec;
  SessionPtr displaced;
  // Sets and description of the old stream do not fit the new one, so they are dropped; the raised
  // generation has late failures of the displaced session ignored.
  if (normalised != activeCodec_ || nativeHdr10 != activeHdr10_) {
    ++sessionGeneration_;
    displaced = std::move(session_);
    formatDesc_.reset();
    sets_ = {};
    activeCodec_ = normalised;
    activeHdr10_ = nativeHdr10;
    consecutiveDecodeErrors_ = 0;
  }
  const ClassifiedUnit classified = classifyUnits(units, codec == kHevc, sets_);
  // Without a session, creation is tried again at each access unit once the sets are complete;
  // repeated identical sets leave a working session alone.
  if (classified.parameterSetsChanged || !session_) {
    if (codec == kHevc) {
      if (sets_.hevcVps && sets_.hevcSps && sets_.hevcPps)
        recreateHevcSessionLocked(*sets_.hevcVps, *sets_.hevcSps, *sets_.hevcPps, nativeHdr10);
    } else if (sets_.h264Sps && sets_.h264Pps) {
      recreateH264SessionLocked(*sets_.h264Sps, *sets_.h264Pps);
    }
  }
  const Submission target{session_, sessionGeneration_};
  const bool haveDescription = formatDesc_.has_value();
  unlock(lock);

  // Waited for with the lock released: the output handlers of these frames take sessionLock_ and
  // could not finish otherwise.
  if (displaced) {
    displaced->waitForAsynchronousFrames();
    displaced->invalidate();
  }
  if (!target.session || !haveDescription || classified.sampleUnits.empty()) return false;
  const Bytes sample = lengthPrefixed(classified.sampleUnits);

  const uint64_t submittedUs = nowUs();
  DecodeFrameContext used = context;
  // A caller without timing gets a queue time of 0 ms instead of one counted from the clock's
  // zero.
  if (used.enqueueUs == 0 && !used.hasTiming) used.enqueueUs = submittedUs;
  InFlight frame{
      target.generation, nullptr, 0, std::move(completion), msBetween(used.enqueueUs, submittedUs), used,
      submittedUs};

  const DecodeStatus status = submit(target, sample, timestampUs, frame);
  if (status == DecodeStatus::Ok) return true;
  if (needsRebuild(status)) {
    const Submission rebuilt =
        rebuildSessionAfterFailure(target.generation, concat("sync status=", code(status)));
    // A fresh session has no reference pictures, so only a keyframe or a unit with changed
    // parameter sets is tried again; other frames are given up, and the rebuild has already asked
    // for a keyframe.
    if (!(classified.keyframe || classified.parameterSetsChanged) || !rebuilt.session) return false;
    // The retry must carry the new generation, or its later failure would be taken for one of the
    // old session and ignored.
    frame.generation = rebuilt.generation;
    const DecodeStatus retried = submit(rebuilt, sample, timestampUs, frame);
    if (retried == DecodeStatus::Ok) return true;
    if (needsRebuild(retried)) {
      rebuildSessionAfterFailure(rebuilt.generation, concat("sync status=", code(retried)));
      return false;
    }
    log(concat("libavcodec decode status=", code(retried)));
    if (needsKeyframe(retried)) notifySessionResetNeeded(concat("sync decode err=", code(retried)), false);
    return false;
  }
  log(concat("libavcodec decode status=", code(status)));
  if (needsKeyframe(status)) notifySessionResetNeeded(concat("sync decode err=", code(status)), false);
  return false;
}

DecodeStatus VideoToolboxDecoder::Core::submit(const Submission& target, ByteView sample,
                                               uint64_t timestampUs, InFlight frame) {
  // Numbered in submission order, by which the handoff refuses pictures that come back late.
  frame.sequence = ++submissions_;
  frame.session = target.session.get();
  // A peer may send any timestamp; its top bits are dropped so that it fits a signed count.
  const auto presentationUs = static_cast<int64_t>(toTimestampUs(fromTimestampUs(timestampUs)));
  // Held weakly, as the core owns the session and a strong reference here could form a cycle. Once
  // the core is gone the result is dropped, completion included.
  std::weak_ptr<Core> weak = weak_from_this();
  return target.session->decodeFrame(sample, presentationUs,
                                     [weak, frame = std::move(frame)](DecodeStatus status, ImageRef image) {
                                       if (const auto core = weak.lock())
                                         core->onOutput(frame, status, std::move(image));
                                     });
}

/// 8-bit pictures are stored as decoded: a window with a shader draws them so, and one that draws BGRA
/// has them converted.
ImageRef VideoToolboxDecoder::Core::displayable(const ImageRef& image, bool hdr10) {
  switch (image->layout) {
    case platform::ImageLayout::Bgra:
      return image;
    // Only a stream of the HDR10 mark is tone mapped; 10 bits without it are plain BT.709, converted
    // as a session of 32-bit output would.
    case platform::ImageLayout::Yuv420P10:
      return hdr10 ? hdrToneMapper_.toneMap10BitToBgra(*image) : hdrToneMapper_.fallbackToBgra(*image);
    // A stream of the HDR10 mark that turns out to be 8-bit is converted, without a tone curve.
    case platform::ImageLayout::Yuv420:
      return hdr10 ? hdrToneMapper_.fallbackToBgra(*image) : image;
  }
  return nullptr;
}

// Takes a result from its session to the handoff and the owner. A failed decode, a picture that
// cannot be converted and one overtaken by a later picture all complete as failures.
void VideoToolboxDecoder::Core::onOutput(const InFlight& frame, DecodeStatus status, ImageRef image) {
  const auto fail = [&] {
    if (frame.completion)
      frame.completion({.succeeded = false, .qMs = frame.qMs, .doneUs = nowUs(), .context = frame.context});
  };
  if (status != DecodeStatus::Ok || !image) {
    handleAsyncDecodeError(status, frame.generation, frame.session);
    fail();
    return;
  }
  bool hdr10 = false;
  {
    const std::lock_guard lock(sessionLock_);
    consecutiveDecodeErrors_ = 0;
    hdr10 = activeHdr10_;
  }
  // A picture that cannot be made displayable cannot be shown; it is not passed off as one.
  const ImageRef shown = displayable(image, hdr10);
  if (!shown) {
    fail();
    return;
  }
  // A window that draws BGRA has each picture converted here, as soon as it is decoded: converting
  // when the window draws would make its frame late, and crowd the cores just when a renderer without
  // a graphics processor uses them all.
  if (imagesWanted) static_cast<void>(bgra.of(shown));
  // Taken after the conversions, so the decode time reported includes them and the wait until the
  // first pull does not.
  const uint64_t readyUs = nowUs();
  const FrameHandoff::Stored stored = handoff.store(shown, frame.sequence, readyUs);
  if (!stored.kept) {
    fail();
    return;
  }
  const uint64_t before = nowUs();
  if (owner_.onFrameAvailable) owner_.onFrameAvailable(shown->size.width, shown->size.height);
  const uint64_t after = nowUs();
  if (!frame.completion) return;
  const double callbackMs = msBetween(before, after);
  // With a callback of 0.4 ms and a measured present average of 6 ms, renMs is 6; without a
  // measurement it is 0.4.
  frame.completion({.succeeded = true,
                    .qMs = frame.qMs,
                    .decMs = msBetween(frame.submittedUs, readyUs),
                    .renMs = stored.hasMeasuredPresent ? std::max(callbackMs, stored.presentMs) : callbackMs,
                    .doneUs = after,
                    .context = frame.context});
}

// After a notice at 1,000,000 us an unforced one at 1,200,000 is swallowed and one at 1,250,000
// passes. A forced notice passes at any time and restarts the interval.
void VideoToolboxDecoder::Core::notifySessionResetNeeded(const std::string& reason, bool force) {
  const uint64_t now = nowUs();
  {
    const std::lock_guard lock(sessionLock_);
    if (!force && lastResetNotifyUs_ != 0 && now < lastResetNotifyUs_ + kResetNoticeIntervalUs) return;
    lastResetNotifyUs_ = now;
  }
  // Called without the lock, so the owner may call back into the decoder.
  if (owner_.onSessionResetNeeded) owner_.onSessionResetNeeded(reason);
}

void VideoToolboxDecoder::Core::handleAsyncDecodeError(DecodeStatus status, uint64_t generation,
                                                       const platform::DecompressionSession* session) {
  if (needsRebuild(status)) {
    const std::lock_guard lock(sessionLock_);
    // Frames still queued in a session that new parameter sets replaced end as invalid; rebuilding
    // would throw away the replacement and the keyframe it was given.
    if (!recoveryQueue_ || session != session_.get()) return;
    // Left to the recovery thread because this runs inside an output handler of the very session
    // to be retired. When several frames fail together each posts a task; the first to run raises
    // the generation and the others return.
    recoveryQueue_->post([weak = weak_from_this(), generation, status] {
      if (const auto core = weak.lock())
        core->rebuildSessionAfterFailure(generation, concat("async status=", code(status)));
    });
    return;
  }
  {
    const std::lock_guard lock(sessionLock_);
    if (generation != sessionGeneration_) return;
    // Damaged data or a missing reference asks for a keyframe at the first failure, other errors
    // at the third in a row. The count then starts again.
    if (++consecutiveDecodeErrors_ < kFailuresBeforeNotice && !needsKeyframe(status)) return;
    consecutiveDecodeErrors_ = 0;
  }
  log(concat("libavcodec async decode error=", code(status), " -> requesting IDR recovery"));
  notifySessionResetNeeded(concat("async err=", code(status)), false);
}

// Replaces the failed session at most once for each generation. The Submission returned is empty
// when the failure belongs to an older generation or no session could be made.
VideoToolboxDecoder::Core::Submission VideoToolboxDecoder::Core::rebuildSessionAfterFailure(
    uint64_t failedGeneration, const std::string& reason) {
  std::unique_lock lock(sessionLock_);
  if (failedGeneration != sessionGeneration_) return {};
  sessionGeneration_ = failedGeneration + 1;
  if (session_) retired_.push_back(std::move(session_));
  consecutiveDecodeErrors_ = 0;
  if (formatDesc_) {
    createDecompressionSessionLocked(*formatDesc_, tenBitLocked(), labelLocked());
  } else if (activeCodec_ == kH264 && sets_.h264Sps && sets_.h264Pps) {
    recreateH264SessionLocked(*sets_.h264Sps, *sets_.h264Pps);
  } else if (activeCodec_ == kHevc && sets_.hevcVps && sets_.hevcSps && sets_.hevcPps) {
    recreateHevcSessionLocked(*sets_.hevcVps, *sets_.hevcSps, *sets_.hevcPps, activeHdr10_);
  }
  const Submission rebuilt{session_, session_ ? sessionGeneration_ : 0};
  unlock(lock);
  log(concat("libavcodec session invalidated (", reason, ") -> rebuilt=", rebuilt.session ? "true" : "false",
             ", requesting IDR"));
  // Forced even right after another notice, because the new session has no reference pictures and
  // needs a keyframe.
  notifySessionResetNeeded(reason, true);
  return rebuilt;
}

// Replaces the session but, unlike reset(), keeps the codec, the parameter sets and the
// description, so the stream can go on from the next keyframe. Does nothing before a stream has
// begun.
void VideoToolboxDecoder::Core::invalidateForLifecycle(const std::string& reason) {
  std::unique_lock lock(sessionLock_);
  if (!session_ && !formatDesc_ && activeCodec_ == 0) return;
  ++sessionGeneration_;
  if (session_) retired_.push_back(std::move(session_));
  consecutiveDecodeErrors_ = 0;
  const bool rebuilt =
      formatDesc_ && createDecompressionSessionLocked(*formatDesc_, tenBitLocked(), labelLocked());
  unlock(lock);
  log(concat("Lifecycle libavcodec reset (", reason, ", rebuilt=", rebuilt ? "true" : "false",
             ") -> requesting IDR"));
  notifySessionResetNeeded(reason, true);
}

// Forgets the stream and waits for frames in flight, but keeps the newest picture. The wait is
// outside the lock, which the output handlers need.
void VideoToolboxDecoder::Core::reset() {
  SessionPtr ended;
  {
    const std::lock_guard lock(sessionLock_);
    ++sessionGeneration_;
    ended = std::move(session_);
    formatDesc_.reset();
    sets_ = {};
    activeCodec_ = 0;
    activeHdr10_ = false;
    consecutiveDecodeErrors_ = 0;
  }
  if (ended) {
    ended->waitForAsynchronousFrames();
    ended->invalidate();
  }
  // Comes after the wait, since frames that finished during it may have stored pictures with ready
  // times.
  handoff.forgetMeasurements();
}

std::string VideoToolboxDecoder::Core::labelLocked() const {
  if (activeCodec_ != kHevc) return "H.264";
  return activeHdr10_ ? "H.265 Main10 HDR10" : "H.265";
}

void VideoToolboxDecoder::Core::recreateH264SessionLocked(const Bytes& sps, const Bytes& pps) {
  platform::Described described = platform::describeH264(sps, pps);
  if (!described.description) {
    log(concat("H264 FormatDescription failed: ", code(described.status)));
    return;
  }
  // H.264 is always decoded to 8-bit pictures, whatever the stream's HDR10 mark says.
  createDecompressionSessionLocked(std::move(*described.description), false, "H.264");
}

void VideoToolboxDecoder::Core::recreateHevcSessionLocked(const Bytes& vps, const Bytes& sps,
                                                          const Bytes& pps, bool hdr10) {
  platform::Described described = platform::describeHevc(vps, sps, pps, hdr10);
  if (!described.description) {
    log(concat("HEVC FormatDescription failed: ", code(described.status)));
    return;
  }
  createDecompressionSessionLocked(std::move(*described.description), hdr10,
                                   hdr10 ? "H.265 Main10 HDR10" : "H.265");
}

// Retires the present session and opens a new one; callers hold sessionLock_ and release it
// through unlock(). The description comes by value because some callers pass the stored one, which
// is overwritten here. The owner's onLog runs with the lock held, so it must not call back into
// the decoder.
bool VideoToolboxDecoder::Core::createDecompressionSessionLocked(platform::VideoDescription description,
                                                                 bool hdr10, const std::string& label) {
  if (session_) retired_.push_back(std::move(session_));
  formatDesc_ = std::move(description);
  platform::Created created = makeSession_(*formatDesc_, platform::OutputFormat::Native420);
  const char* output = hdr10 ? "10bit-yuv420p10le+ToneMapped" : "yuv420p";
  if (hdr10 && !created.session) {
    log(concat("10-bit yuv420p10le unavailable (status=", code(created.status), "), falling back to 32BGRA"));
    created = makeSession_(*formatDesc_, platform::OutputFormat::Bgra);
    output = "32BGRA";
  }
  // The description stays stored and session_ stays null, so the next access unit tries again.
  if (!created.session) {
    log(concat("avcodec_open2 failed (", label, "): ", code(created.status)));
    return false;
  }
  session_ = std::move(created.session);
  log(concat("libavcodec ", label, " ready (", formatDesc_->size.width, "x", formatDesc_->size.height, ", ",
             output, ")"));
  return true;
}

VideoToolboxDecoder::VideoToolboxDecoder(SessionMaker makeSession)
    : core_(std::make_shared<Core>(*this, std::move(makeSession))) {}

// The first reset ends the session and waits for its frames; recoveries queued before it then find
// a newer generation and return without rebuilding. The callbacks go last, because handlers and
// recoveries reach them through the core's reference to this object.
VideoToolboxDecoder::~VideoToolboxDecoder() {
  core_->reset();
  core_->stopRecovery();
  core_->reset();
  onFrameAvailable = nullptr;
  onSessionResetNeeded = nullptr;
  onLog = nullptr;
}

bool VideoToolboxDecoder::decode(uint8_t codec, ByteView annexB, uint64_t timestampUs, bool nativeHdr10,
                                 const transport::DecodeFrameContext& context, Completion completion) {
  return core_->decode(codec, annexB, timestampUs, nativeHdr10, context, std::move(completion));
}

void VideoToolboxDecoder::expectFrame(Instant from, Instant until) {
  core_->expectFrame(from, until);
}

void VideoToolboxDecoder::reset() {
  core_->reset();
}

void VideoToolboxDecoder::invalidateSessionForLifecycle(const std::string& reason) {
  core_->invalidateForLifecycle(reason);
}

// Returns an empty image when there is no picture or it cannot be converted. From this call on,
// onOutput converts pictures ahead, so the conversion here can find its result ready.
QImage VideoToolboxDecoder::copyLatestPicture() {
  core_->imagesWanted = true;
  // The picture is ready for the window once it is BGRA, so the wait is sampled after the conversion.
  const ImageRef newest = core_->handoff.peek();
  ImageRef picture = core_->bgra.of(newest);
  // A newer picture may have been stored during the conversion; pull then returns that one and it
  // is converted instead.
  if (const ImageRef pulled = core_->handoff.pull(nowUs()); pulled != newest)
    picture = core_->bgra.of(pulled);
  if (!picture) return {};
  const platform::DecodedImage& image = *picture;
  // QImage wraps the pixels without copying them. This reference on the heap keeps the picture
  // alive until Qt calls the cleanup function, when the last image sharing the pixels goes.
  auto* held = new ImageRef(std::move(picture));
  return {image.planes[0],
          image.size.width,
          image.size.height,
          image.strides[0],
          QImage::Format_RGB32,
          [](void* kept) { delete static_cast<ImageRef*>(kept); },
          held};
}

// Shares the planes without copying pixels; the owner field keeps them valid. Also ends the
// conversion ahead of time that copyLatestPicture asked for.
app::PicturePlanes VideoToolboxDecoder::copyLatestPlanes() {
  core_->imagesWanted = false;
  ImageRef picture = core_->handoff.pull(nowUs());
  if (!picture) return {};
  app::PicturePlanes planes;
  switch (picture->layout) {
    case platform::ImageLayout::Bgra:
      planes.layout = app::PicturePlanes::Layout::Bgra;
      break;
    case platform::ImageLayout::Yuv420:
      planes.layout = app::PicturePlanes::Layout::I420;
      break;
    // Never stored: the tone mapper makes BGRA of them.
    case platform::ImageLayout::Yuv420P10:
      return {};
  }
  planes.size = {picture->size.width, picture->size.height};
  planes.planes = picture->planes;
  planes.strides = picture->strides;
  planes.fullRange = picture->fullRange;
  planes.owner = std::move(picture);
  return planes;
}

// Drops only the picture; the session and the latency average go on.
void VideoToolboxDecoder::clearLatestPicture() {
  core_->handoff.clear();
}

// HDR10 is offered only where 8-bit HEVC decodes too, and AV1 not at all, as the unit tables cover
// H.264 and HEVC.
DecodeCapabilities VideoToolboxDecoder::capabilities() {
  const bool hevc = platform::canDecode(platform::StreamCodec::Hevc, 8);
  return {.h264 = platform::canDecode(platform::StreamCodec::H264, 8),
          .hevc = hevc,
          .hdr10 = hevc && platform::canDecode(platform::StreamCodec::Hevc, 10),
          .av1 = false};
}

}  // namespace quorvane::engine
