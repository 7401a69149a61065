#pragma once

#include <functional>
#include <string>

#include "base/bytes.h"
#include "base/log.h"
#include "base/time.h"

namespace quorvane::transport {

/// What is known of a frame's journey before it is decoded. It comes back unchanged in the result.
struct DecodeFrameContext {
  uint64_t enqueueUs = 0;
  bool hasTiming = false;  ///< The host sent its three times with the frame.
  double hostCapMs = 0;
  double hostEncMs = 0;
  double hostPacerMs = 0;
  double rxNetMs = 0;  ///< From the frame's first fragment to its last.
};

struct DecodeFrameResult {
  bool succeeded = false;
  double qMs = 0;    ///< Waiting for the decoder.
  double decMs = 0;  ///< Decoding.
  double renMs = 0;  ///< Handing the picture to the display.
  uint64_t doneUs = 0;
  DecodeFrameContext context;
};

/// Where whole frames go. The transport sets the two callbacks before it calls anything else.
class VideoDecoder {
 public:
  using Completion = std::function<void(const DecodeFrameResult&)>;

  virtual ~VideoDecoder() = default;

  /// Takes one access unit, on the decode queue. True promises exactly one call of `completion`, from
  /// any thread; false promises none.
  virtual bool decode(uint8_t codec, ByteView annexB, uint64_t timestampUs, bool nativeHdr10,
                      const DecodeFrameContext& context, Completion completion) = 0;
  /// A frame will likely come between `from` and `until`, for the decoder to ready itself. Any thread;
  /// never waits for a frame.
  virtual void expectFrame(Instant from, Instant until) {
    (void)from;
    (void)until;
  }
  /// Forgets the stream and its parameter sets. Any thread.
  virtual void reset() = 0;
  /// Starts afresh after the machine slept and, once it has seen a stream, asks for a keyframe through
  /// `onSessionResetNeeded`. Any thread.
  virtual void invalidateSessionForLifecycle(const std::string& reason) = 0;

  LogSink onLog;
  /// The decoder cannot go on without a keyframe. Called from any thread.
  std::function<void(const std::string& reason)> onSessionResetNeeded;
};

/// Where sound goes. Any thread may call it.
class AudioPlayer {
 public:
  virtual ~AudioPlayer() = default;

  virtual void start() = 0;
  virtual void stop() = 0;
  virtual void setMuted(bool muted) = 0;
  /// The machine woke up.
  virtual void handleWillEnterForeground() = 0;
  /// The audio header and its sample block. What cannot be played is dropped.
  virtual void enqueueAudioPacket(ByteView payload) = 0;

  LogSink onLog;
};

}  // namespace quorvane::transport
