#pragma once

#include <gmock/gmock.h>

#include "support/link/recording_sender.h"
#include "transport/receive/stream_receiver.h"
#include "wire/feedback_records.h"
#include "wire/rs_fec.h"
#include "wire/video_records.h"

namespace quorvane::transport {

using testing::Contains;
using testing::ElementsAre;
using testing::IsEmpty;
using wire::PacketType;

inline constexpr uint8_t kKey = wire::VideoSubHeader::kKeyframe;

/// A frame whose fragment i carries the two bytes {id, i}.
struct TestFrame {
  uint32_t id = 1;
  uint16_t count = 1;
  uint8_t flags = 0;
  uint16_t fecGroupSize = 0;
  Bytes extensions;

  [[nodiscard]] Bytes payload(uint16_t index) const {
    Bytes bytes =
        toBytes(wire::VideoSubHeader{.frameFlags = flags, .fecGroupSize = fecGroupSize}.serialize());
    if (index == 0) bytes.insert(bytes.end(), extensions.begin(), extensions.end());
    bytes.insert(bytes.end(), {static_cast<uint8_t>(id), static_cast<uint8_t>(index)});
    return bytes;
  }
};

/// A receiver between a host that the test plays and a decoder that only takes notes.
class ReceiverTest : public testing::Test, public FrameSink, public UserState {
 public:
  void submit(DecodableFrame frame) override { frames.push_back(std::move(frame)); }
  void expectFrame(Instant from, Instant until) override {
    expectations.emplace_back(from - now, until - now);
  }
  [[nodiscard]] int pendingDecodeCount() const override { return pendingDecodes; }
  [[nodiscard]] wire::StreamConfigData activeConfig() const override { return config; }
  void setActiveConfig(const wire::StreamConfigData& next) override { config = next; }
  [[nodiscard]] std::optional<Instant> lastUserInput() const override { return userInput; }

  void SetUp() override { start({.pathScore = kPublicScore}); }

  void start(StreamReceiver::Setup setup) {
    config = setup.configs.sent;
    setup.times.sessionStart = now;
    receiver.emplace(setup, sender, *this, *this, logSink(), now);
  }

  LogSink logSink() {
    return [this](std::string_view, std::string_view message) { log.emplace_back(message); };
  }

  void receive(wire::PacketHeader header, ByteView payload = {}) {
    header.seq = ++seq;
    receiver->onPacket(header, payload, wire::PacketHeader::kSize + payload.size(), now);
    receiver->endPass(now);
  }

  void receiveFragments(const TestFrame& frame, std::initializer_list<uint16_t> indices) {
    for (const uint16_t index : indices) {
      receive({.type = PacketType::VideoFragment,
               .frameId = frame.id,
               .fragIdx = index,
               .fragCount = frame.count},
              frame.payload(index));
    }
  }
  void receiveFrame(uint32_t id, uint8_t flags = 0) { receiveFragments({.id = id, .flags = flags}, {0}); }
  void receivePong(Millis rtt) {
    receive({.type = PacketType::Pong, .timestampUs = toTimestampUs(now - rtt)});
  }

  void runFor(Millis duration) {
    for (const Instant end = now + duration; now < end;) {
      now += 1ms;
      receiver->beginPass(now);
      receiver->endPass(now);
    }
  }

  /// The milliseconds from now at which packets of that type go out.
  std::vector<int64_t> timesOf(PacketType type, Millis duration) {
    sender.take(type);
    std::vector<int64_t> times;
    for (int64_t elapsed = 1; elapsed <= duration.count(); ++elapsed) {
      runFor(1ms);
      if (!sender.take(type).empty()) times.push_back(elapsed);
    }
    return times;
  }

  [[nodiscard]] std::vector<int> decodedIds() const {
    std::vector<int> ids;
    for (const DecodableFrame& frame : frames) ids.push_back(frame.annexB.front());
    return ids;
  }

  wire::FeedbackData nextReport() {
    sender.take(PacketType::Feedback);
    runFor(500ms);
    return wire::FeedbackData::parse(sender.take(PacketType::Feedback).at(0)).value();
  }

  Instant now{1000s};
  uint32_t seq = 0;
  int pendingDecodes = 0;
  wire::StreamConfigData config;
  std::optional<Instant> userInput;
  std::vector<DecodableFrame> frames;
  /// When each frame was expected, from the moment of expecting it.
  std::vector<std::pair<Micros, Micros>> expectations;
  std::vector<std::string> log;
  test::RecordingSender sender;
  std::optional<StreamReceiver> receiver;
};

}  // namespace quorvane::transport
