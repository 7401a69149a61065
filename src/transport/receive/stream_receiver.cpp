#include "transport/receive/stream_receiver.h"

#include <cmath>

#include "base/text.h"
#include "transport/receive/delay_trend.h"
#include "transport/receive/frame_reassembler.h"
#include "transport/receive/holding_time.h"
#include "transport/receive/stall_watchdog.h"
#include "transport/receive/transport_acker.h"

namespace quorvane::transport {
namespace {

using wire::PacketType;
using wire::StreamConfigData;
using wire::VideoSubHeader;

constexpr Micros kKeepAliveInterval = 500ms;
constexpr Micros kReportInterval = 500ms;
constexpr size_t kMinParitySize = 2;

Millis configResendInterval(int resends, Millis rtt) {
  if (resends == 0) return std::clamp(2 * rtt, 800ms, 3000ms);
  if (resends == 1) return std::clamp(3 * rtt, 1500ms, 3000ms);
  return 3000ms;
}

Millis millisSince(Instant start, Instant now) {
  return std::max(std::chrono::duration_cast<Millis>(now - start), 0ms);
}

std::string_view pathType(const LinkState& link) {
  if (!link.p2pMode) return "direct";
  if (isLan(link.pathScore)) return "lan";
  if (link.pathScore >= kIpv6Score) return "ipv6";
  return isDirect(link.pathScore) ? "p2p" : "relay";
}

VideoFormat formatOf(const StreamConfigData& ack) {
  return {.width = ack.width,
          .height = ack.height,
          .codec = static_cast<uint8_t>(ack.codec),
          .hdrToneMapped = ack.has(StreamConfigData::kToneMapped),
          .nativeHdr10 = ack.has(StreamConfigData::kNativeHdr10),
          .virtualDisplayActive = ack.has(StreamConfigData::kFromVirtualDisplay),
          .vddInstalled =
              ack.has(StreamConfigData::kFromVirtualDisplay | StreamConfigData::kVirtualDisplayAvailable)};
}

/// What is measured from one report to the next.
struct ReportInterval {
  explicit ReportInterval(Instant now) : start(now), trend(now) {}

  Instant start;
  uint64_t bytes = 0;
  DelayTrend trend;
};

/// How long the host held a video frame before sending it, where its first fragment says.
std::optional<Micros> heldByHost(const wire::PacketHeader& header, const VideoSubHeader& sub,
                                 ByteView payload) {
  if (header.fragIdx != 0 || !sub.has(VideoSubHeader::kHasTiming)) return std::nullopt;
  const auto timing = wire::FrameTimingExt::parse(payload.subspan(VideoSubHeader::kSize));
  return timing ? std::optional(timing->total) : std::nullopt;
}

}  // namespace

struct StreamReceiver::Parts {
  Parts(const StreamReceiver& owner, const StartupConfigs& configs, Instant now)
      : chain(owner.link_, owner.sender_),
        reassembler(owner.link_, chain, progress, owner.sender_, owner.frames_),
        watchdog(owner.link_, chain, progress, owner.log_, now),
        ramp(configs, owner.link_, owner.log_),
        acker(now),
        interval(now),
        lastConfigSent(now) {}

  VideoProgress progress;
  ReferenceChain chain;
  FrameReassembler reassembler;
  StallWatchdog watchdog;
  QualityRamp ramp;
  TransportAcker acker;
  HoldingTime holding;
  ReportInterval interval;
  std::optional<Instant> lastKeepAlive;
  Instant lastConfigSent;
  int configResends = 0;
};

StreamReceiver::StreamReceiver(const Setup& setup, PacketSender& sender, FrameSink& frames, UserState& user,
                               LogSink log, Instant now)
    : sender_(sender),
      frames_(frames),
      user_(user),
      log_(std::move(log)),
      times_(setup.times),
      link_{.p2pMode = setup.p2pMode, .pathScore = setup.pathScore, .lastHeard = now},
      format_{.width = setup.configs.requested.width, .height = setup.configs.requested.height},
      parts_(std::make_unique<Parts>(*this, setup.configs, now)) {}

StreamReceiver::~StreamReceiver() = default;

void StreamReceiver::beginPass(Instant now) {
  if (hasElapsed(kKeepAliveInterval, parts_->lastKeepAlive, now)) {
    parts_->lastKeepAlive = now;
    sender_.sendControlPacket(PacketType::KeepAlive, {});
  }
  if (!link_.configAcked &&
      now >= parts_->lastConfigSent + configResendInterval(parts_->configResends, link_.rtt)) {
    parts_->lastConfigSent = now;
    ++parts_->configResends;
    sender_.sendControlPacket(PacketType::ConfigRequest, user_.activeConfig().serialize());
  }
}

void StreamReceiver::onDecoderReset(Instant now) {
  parts_->reassembler.flush();
  parts_->chain.forget();
  parts_->chain.requestKeyframeNow(now);
  parts_->watchdog.startWait(now);
}

void StreamReceiver::onNetworkChanged(Instant now) {
  parts_->reassembler.flush();
  sender_.sendControlPacket(PacketType::KeepAlive, {});
  parts_->chain.requestKeyframeNow(now);
  parts_->watchdog.startWait(now);
}

void StreamReceiver::onPathSwitched(int newScore, Instant now) {
  const int oldScore = std::exchange(link_.pathScore, newScore);
  parts_->acker = TransportAcker(now);
  parts_->holding = {};
  request(parts_->ramp.onPathSwitched(user_.activeConfig(), oldScore, now));
}

void StreamReceiver::onDatagram(size_t size) {
  parts_->interval.bytes += size;
}

void StreamReceiver::onHeard(Instant now) {
  link_.lastHeard = now;
}

void StreamReceiver::onPacket(const wire::PacketHeader& header, ByteView payload, size_t datagramSize,
                              Instant now) {
  link_.lastHeard = now;
  link_.lastOpened = now;
  const auto sub = header.type == PacketType::VideoFragment ? VideoSubHeader::parse(payload) : std::nullopt;
  if (const auto told = sub ? heldByHost(header, *sub, payload) : std::nullopt)
    parts_->holding.onFirstFragment(header.timestampUs, *told);
  const std::optional<Micros> held = parts_->holding.of(header.timestampUs);
  parts_->acker.onPacket(header, datagramSize, now, held);

  switch (header.type) {
    case PacketType::ConfigAck:
      onConfigAck(payload, now);
      break;
    case PacketType::VideoFragment:
      if (sub) onFragment(header, *sub, payload, held, now);
      break;
    case PacketType::FecParity:
      if (payload.size() >= kMinParitySize) parts_->reassembler.onParity(header, payload, now);
      break;
    case PacketType::Pong:
      link_.connected = true;
      if (header.timestampUs <= toTimestampUs(now))
        link_.rtt = millisSince(fromTimestampUs(header.timestampUs), now);
      break;
    default:
      break;
  }
  if (!firstFrameTime_ && parts_->progress.firstFrame) noteFirstFrame(now);
}

void StreamReceiver::onConfigAck(ByteView payload, Instant now) {
  if (!std::exchange(link_.configAcked, true)) configAckTime_ = millisSince(times_.sessionStart, now);
  parts_->progress.framesSinceConfigAck = 0;
  const auto ack = StreamConfigData::parse(payload);
  if (!ack) return;

  link_.connected = true;
  format_ = formatOf(*ack);
  parts_->reassembler.restart();
  parts_->watchdog.restart(now);
  parts_->acker = TransportAcker(now);
  parts_->holding = {};
  parts_->chain.requestKeyframeThrottled(now);
  log_("Stream", concat("ConfigAck ", format_.width, "x", format_.height, " ", codecName(format_.codec),
                        " hdr10=", format_.nativeHdr10));
}

void StreamReceiver::onFragment(const wire::PacketHeader& header, const VideoSubHeader& sub, ByteView payload,
                                std::optional<Micros> held, Instant now) {
  if (payload.size() == VideoSubHeader::kSize || header.fragIdx >= header.fragCount) return;

  link_.connected = true;
  if (header.timestampUs != 0)
    parts_->interval.trend.onFragment(fromTimestampUs(header.timestampUs), now, held);
  if (parts_->reassembler.isStale(header.frameId)) return;

  link_.configAcked = true;
  format_.codec = static_cast<uint8_t>(sub.codec);
  format_.hdrToneMapped = sub.has(VideoSubHeader::kToneMapped);
  format_.nativeHdr10 = sub.has(VideoSubHeader::kHdr10);
  parts_->reassembler.onFragment(header, sub, payload, now);
}

void StreamReceiver::noteFirstFrame(Instant now) {
  firstFrameTime_ = millisSince(times_.sessionStart, now);
  log_("Telemetry", concat("ConnectSummary stun_ms=", times_.stun.count(), " pair_ms=", times_.pair.count(),
                           " punch_ms=", times_.punch.count(), " first_frame_ms=", firstFrameTime_->count(),
                           " path_type=", pathType(link_), " config_ack_ms=", configAckTime_.count(),
                           " decoder=libavcodec"));
}

std::optional<IntervalFigures> StreamReceiver::endPass(Instant now) {
  parts_->reassembler.sweep(now);
  if (const auto ack = parts_->acker.poll(link_, frames_.pendingDecodeCount(), now)) {
    sender_.sendControlPacket(PacketType::TransportAck, ack->serialize());
  }
  if (now < parts_->interval.start + kReportInterval) return std::nullopt;

  const IntervalFigures figures = report(now);
  if (link_.connected) {
    watchForStall(now);
    request(parts_->ramp.onReportTick(user_.activeConfig(), parts_->progress, now));
  }
  return figures;
}

IntervalFigures StreamReceiver::report(Instant now) {
  const ReportInterval interval = std::exchange(parts_->interval, ReportInterval(now));
  const FrameCounters counters = parts_->reassembler.takeCounters();
  const double elapsedMs = toMilliseconds(now - interval.start);
  const Kbps received{
      saturate<uint32_t>(static_cast<uint64_t>(static_cast<double>(interval.bytes) * 8 / elapsedMs))};
  const int64_t fps = std::llround(static_cast<double>(counters.completedFrames) * 1000 / elapsedMs);

  if (link_.connected) {
    const wire::FeedbackData feedback{.rttMs = saturate<uint16_t>(link_.rtt.count()),
                                      .lossPermille = saturate<uint16_t>(counters.lossPermille()),
                                      .fps = saturate<uint16_t>(fps),
                                      .fecRecovered = saturate<uint16_t>(counters.fecRecovered),
                                      .rxKbps = received,
                                      .owdSlope = interval.trend.slope(),
                                      .maxLossBurst = saturate<uint16_t>(counters.maxLossBurst),
                                      .decodeQueueDepth = saturate<uint16_t>(frames_.pendingDecodeCount())};
    sender_.sendControlPacket(PacketType::Feedback, feedback.serialize());
  }
  return {.fps = fps, .mbps = received.value / 1000.0, .fecRecovered = counters.fecRecovered};
}

void StreamReceiver::watchForStall(Instant now) {
  const auto verdict =
      parts_->watchdog.onReportTick(user_.lastUserInput(), parts_->reassembler.hasPendingFrames(), now);
  if (verdict != StallWatchdog::Verdict::RestartStream) return;
  parts_->reassembler.flush();
  sender_.sendControlPacket(PacketType::ConfigRequest, user_.activeConfig().serialize());
  parts_->chain.requestKeyframeNow(now);
}

void StreamReceiver::request(const std::optional<StreamConfigData>& config) {
  if (!config) return;
  user_.setActiveConfig(*config);
  sender_.sendControlPacket(PacketType::ConfigRequest, config->serialize());
}

std::string_view codecName(uint8_t codec) {
  return wire::codecName(wire::VideoCodec{codec});
}

}  // namespace quorvane::transport
