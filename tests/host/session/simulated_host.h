#pragma once

#include <deque>

#include "fake_machine.h"
#include "host/session/packet_dispatcher.h"

namespace quorvane::test {

[[nodiscard]] inline platform::SocketAddress addressOf(std::string_view ip, uint16_t port = 5000) {
  return platform::SocketAddress::parse(ip, port).value();
}

inline const auto kLan = addressOf("192.168.1.20");
inline const auto kWan = addressOf("203.0.113.7");
inline const auto kRelay = addressOf("198.51.100.1");
inline const auto kStranger = addressOf("203.0.113.66");

struct SentDatagram {
  Bytes bytes;
  platform::SocketAddress to;
  Instant at;
};

/// The host's session logic on a fake machine, in simulated time and on one thread.
class SimulatedHost final : host::DatagramSink, host::Clock {
 public:
  SimulatedHost() = default;
  ~SimulatedHost() override;

  [[nodiscard]] Instant now() const override { return now_; }
  [[nodiscard]] std::string publicKey() const;
  [[nodiscard]] host::PacketDispatcher& dispatcher() { return dispatcher_; }

  void receive(Bytes datagram, const platform::SocketAddress& from);
  void runFor(Micros duration);
  /// Lets the background work finish, unless `busy` holds it up.
  void settle();
  /// The screen changed `age` ago.
  void captureFrame(Micros age = 0us) { capturer.deliver(now_ - age); }
  [[nodiscard]] bool hasLogged(std::string_view text) const { return logged.find(text) != std::string::npos; }

  FakeCapturer capturer;
  FakeEncoder encoder;
  FakeInput input;
  FakeClipboard clipboard;
  bool busy = false;
  int screenLocks = 0;
  std::string logged;
  std::vector<SentDatagram> sent;

 private:
  void sendRaw(ByteView datagram, const platform::SocketAddress& to) override {
    sent.push_back({toBytes(datagram), to, now_});
  }
  /// Like a real sleep, it ends a little late.
  void sleepFor(Micros duration) override { now_ += duration + 1us; }

  Instant now_{1h};
  std::deque<host::Task> tasks_;
  const wire::Key privateKey_ = randomBytes<sizeof(wire::Key)>();
  const LogSink log_ = [this](std::string_view, std::string_view line) { logged.append(line) += '\n'; };
  const host::Executor later_ = [this](host::Task task) { tasks_.push_back(std::move(task)); };
  host::MacInputInjector injector_{input};
  host::RateGovernor rate_{log_};
  host::MediaPipeline pipeline_{capturer, encoder, later_, later_};
  const host::HostMachine machine_{.sink = *this,
                                   .clock = *this,
                                   .pipeline = pipeline_,
                                   .rate = rate_,
                                   .injector = injector_,
                                   .clipboard = clipboard,
                                   .permissions =
                                       [] {
                                         return host::MacTccPermissionStatus{true, true};
                                       },
                                   .lockScreen = [this] { ++screenLocks; },
                                   .log = log_};
  host::PacketDispatcher dispatcher_{machine_, privateKey_};
};

/// A packet from the host as its viewer reads it.
struct Heard {
  wire::PacketHeader header;
  Bytes payload;
  platform::SocketAddress to;
  Instant at;
};

/// A viewer that has been offered to the host, with real keys, and does only what a test tells it.
class SimulatedViewer {
 public:
  struct Options {
    uint32_t token = 123'456'789;
    platform::SocketAddress address = kLan;
    bool viewOnly = false;
  };

  SimulatedViewer(SimulatedHost& host, const Options& options);

  void offer();
  void sendPlain(wire::PacketType type, const platform::SocketAddress& from);
  /// Punches and asks for `config`, then forgets what the host has sent.
  void connect();
  void requestStream();
  [[nodiscard]] Bytes seal(wire::PacketType type, ByteView payload = {});
  void send(wire::PacketType type, ByteView payload = {}) { host_.receive(seal(type, payload), address); }
  void command(wire::ControlCommandCode code, uint16_t argument = 0);
  void pressKey();
  void sendClipboardChunk(uint32_t seq, std::string_view body, size_t totalLength, bool last);

  /// Takes the packets of this type out of what the host has sent. They must open.
  [[nodiscard]] std::vector<Heard> take(wire::PacketType type);

  platform::SocketAddress address;
  wire::StreamConfigData config;

 private:
  SimulatedHost& host_;
  const Options options_;
  wire::AppleSessionCrypto crypto_;
  uint32_t nextEventId_ = 1;
};

}  // namespace quorvane::test
