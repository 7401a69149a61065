#pragma once

#include <atomic>

#include "base/log.h"
#include "host/rate/pacer.h"
#include "host/session/rate_governor.h"
#include "host/session/retransmission_cache.h"
#include "host/session/viewer_channel.h"
#include "wire/feedback_records.h"

namespace quorvane::host {

/// Puts one session's frames on the wire, each group of fragments followed by its parities. On a LAN
/// they go at once; elsewhere they are paced, and given up when they can no longer arrive in time.
class FrameSender {
 public:
  struct Links {
    ViewerChannel& channel;
    RateGovernor& rate;
    Clock& clock;
    std::atomic<uint32_t>& nextFrameId;  ///< It counts on across sessions.
    Task requestKeyframe;
    LogSink log;
  };

  explicit FrameSender(Links links) : links_(std::move(links)) {}

  /// From the encoder's output thread, which sleeps here while the frame is paced.
  void sendEncodedFrame(const EncodedMacFrame& encoded);
  /// From any thread.
  void retransmit(const wire::NackData& nack, const platform::SocketAddress& to);

 private:
  /// The terms on which one frame is sent.
  struct Passage {
    ViewerRoute route;
    bool keyframe;
    int paritiesPerGroup;
    Kbps pacingTarget;
    Instant deadline;
  };

  [[nodiscard]] bool admit(const EncodedMacFrame& encoded, const ViewerRoute& route, Instant now);
  /// False when the deadline cut the frame short.
  [[nodiscard]] bool sendWhole(const FragmentedFrame& frame, const Passage& passage);
  [[nodiscard]] bool sendParities(const FragmentedFrame& frame, size_t group, const Passage& passage);
  [[nodiscard]] bool isOverdue(const Passage& passage) const;
  void pace(ByteView payload, const Passage& passage);
  void transmit(const wire::PacketHeader& header, ByteView payload, const Passage& passage);

  Links links_;
  Pacer pacer_;
  RetransmissionCache cache_;
  bool awaitingKeyframe_ = false;
};

}  // namespace quorvane::host
