#pragma once

#include <memory>

#include "transport/receive/frame_sink.h"
#include "transport/receive/packet_sender.h"
#include "transport/receive/quality_ramp.h"
#include "wire/video_records.h"

namespace quorvane::transport {

/// What the host has granted, and what its frames say of themselves.
struct VideoFormat {
  uint16_t width = 0;
  uint16_t height = 0;
  uint8_t codec = 0;
  bool hdrToneMapped = false;
  bool nativeHdr10 = false;
  bool virtualDisplayActive = false;
  bool vddInstalled = false;

  friend bool operator==(const VideoFormat&, const VideoFormat&) = default;
};

/// What arrived in one report interval.
struct IntervalFigures {
  int64_t fps = 0;
  double mbps = 0;
  int64_t fecRecovered = 0;
};

/// How the session came about, for the summary that is logged with the first frame.
struct ConnectTimes {
  Instant sessionStart;
  Millis stun{0};
  Millis pair{0};
  Millis punch{0};
};

/// The state that the session thread shares with the user's.
class UserState {
 public:
  virtual ~UserState() = default;
  [[nodiscard]] virtual wire::StreamConfigData activeConfig() const = 0;
  /// Only stores it: the receiver sends the request.
  virtual void setActiveConfig(const wire::StreamConfigData& config) = 0;
  [[nodiscard]] virtual std::optional<Instant> lastUserInput() const = 0;
};

/// The receiving end of one connection's video: it turns opened packets into frames, and tells the
/// host how they arrive. It does no I/O and reads no clock. Session thread only.
///
/// A pass of the session loop calls `beginPass`, then the `on...` steps that apply, then `endPass`.
class StreamReceiver {
 public:
  struct Setup {
    bool p2pMode = true;
    int pathScore = 0;
    StartupConfigs configs;
    ConnectTimes times;
  };

  /// Made when the first configuration request has just been sent.
  StreamReceiver(const Setup& setup, PacketSender& sender, FrameSink& frames, UserState& user, LogSink log,
                 Instant now);
  ~StreamReceiver();

  /// Sends the keep-alive and repeats an unanswered configuration request, when they are due.
  void beginPass(Instant now);

  void onDecoderReset(Instant now);
  /// Drops partial frames, and sends a keep-alive and a keyframe request.
  void onNetworkChanged(Instant now);
  void onPathSwitched(int newScore, Instant now);

  /// Any datagram long enough for a header counts towards the received rate.
  void onDatagram(size_t size);
  /// A probe, or a packet that did not open: the link is not silent, but nothing is proven.
  void onHeard(Instant now);
  /// Every packet that opened. Acts on video, parity, pongs and configuration acknowledgements.
  void onPacket(const wire::PacketHeader& header, ByteView payload, size_t datagramSize, Instant now);

  /// Chases and drops late frames, and acknowledges. Twice a second it also reports, and returns the
  /// figures.
  std::optional<IntervalFigures> endPass(Instant now);

  [[nodiscard]] const LinkState& link() const { return link_; }
  [[nodiscard]] const VideoFormat& format() const { return format_; }
  /// From the session's start to its first frame; 0 until then.
  [[nodiscard]] Millis firstFrameTime() const { return firstFrameTime_.value_or(0ms); }

 private:
  struct Parts;

  void onConfigAck(ByteView payload, Instant now);
  void onFragment(const wire::PacketHeader& header, const wire::VideoSubHeader& sub, ByteView payload,
                  std::optional<Micros> held, Instant now);
  void noteFirstFrame(Instant now);
  IntervalFigures report(Instant now);
  void watchForStall(Instant now);
  void request(const std::optional<wire::StreamConfigData>& config);

  PacketSender& sender_;
  FrameSink& frames_;
  UserState& user_;
  LogSink log_;
  ConnectTimes times_;
  LinkState link_;
  VideoFormat format_;
  Millis configAckTime_{0};
  std::optional<Millis> firstFrameTime_;
  std::unique_ptr<Parts> parts_;
};

/// "H.264", "H.265", "AV1" or "Auto".
[[nodiscard]] std::string_view codecName(uint8_t codec);

}  // namespace quorvane::transport
