#pragma once

#include <deque>
#include <memory>
#include <set>

#include "host/session/fake_machine.h"
#include "host/session/packet_dispatcher.h"
#include "support/link/simulated_link.h"
#include "support/link/traced_video.h"
#include "transport/connect/puncher.h"
#include "transport/session.h"

namespace quorvane::test {

/// How the two peers are connected, both ways alike unless a test changes one direction.
struct NetworkOptions {
  LinkConditions direct;
  LinkConditions relay{.delay = 30ms};
  bool directOpen = true;  ///< False while the NATs let no direct datagram through.
  wire::StreamConfigData requested{.width = 1280, .height = 720, .fps = 60, .bitrateKbps = 6000_kbps};
  Kbps relayMax = 3000_kbps;
  uint32_t seed = 1;
};

/// The host agent's session logic and the viewer's transport, joined by simulated links, in simulated
/// time and on one thread. The screen changes every frame; the decoder checks each frame it is given.
/// The host's media thread sleeps while it paces; meanwhile the viewer and the host's receive loop go
/// on, as on their own threads.
class SimulatedSession final : host::DatagramSink, host::Clock {
 public:
  explicit SimulatedSession(const NetworkOptions& options);
  ~SimulatedSession() override;

  void runFor(Micros duration);

  SimulatedLink& toViewer() { return toViewer_; }
  /// Both directions of the direct path.
  void setDirectOpen(bool open) { directOpen_ = open; }
  /// Nothing gets through either way, on any path, for a while.
  void blackOut(Micros length);
  /// The host loses its keys, as when it restarts.
  void forgetHostSession();
  /// The viewer's machine tells it that its network changed.
  void changeViewerNetwork();

  [[nodiscard]] Instant now() const override { return now_; }
  [[nodiscard]] const CheckingDecoder& decoder() const { return decoder_; }
  [[nodiscard]] const TracedEncoder& encoder() const { return encoder_; }
  [[nodiscard]] Micros sinceLastPicture() const;
  /// Frames that lost a fragment on the way and still reached the decoder whole.
  [[nodiscard]] int repairedFrames() const;
  /// Of those, the frames whose lost fragment was sent again.
  [[nodiscard]] int retransmittedFrames() const;
  /// The path that the viewer sends on: a score from path_score.h.
  [[nodiscard]] int viewerPathScore() const;
  /// How many times the viewer has paired; more than one means it re-paired.
  [[nodiscard]] int pairings() const { return pairings_; }
  [[nodiscard]] const std::vector<transport::SessionStatus>& statuses() const { return statuses_; }
  [[nodiscard]] const std::string& viewerLog() const { return viewerLog_; }
  [[nodiscard]] const std::string& hostLog() const { return hostLogText_; }

  static const platform::SocketAddress kViewer;
  static const platform::SocketAddress kHost;
  static const platform::SocketAddress kRelay;

 private:
  struct Viewer;

  void sendRaw(ByteView datagram, const platform::SocketAddress& to) override;
  void traceToViewer(ByteView datagram, bool arrives);
  void sleepFor(Micros duration) override;

  void step(Instant until);
  void runViewer(Instant until);
  void viewerPass();
  void fromViewer(ByteView datagram, const platform::SocketAddress& to);
  void runHost();
  /// What the host's receive loop does: it hears the viewer, punches and watches for silence.
  void runReceiveLoop();
  void pair();

  const NetworkOptions options_;
  Instant now_{1h};
  bool directOpen_;
  Instant blackoutEnd_;
  SimulatedLink toViewer_;
  SimulatedLink toHost_;
  SimulatedLink relayToViewer_;
  SimulatedLink relayToHost_;

  // The host.
  FakeCapturer capturer_;
  TracedEncoder encoder_;
  FakeInput input_;
  FakeClipboard clipboard_;
  std::deque<host::Task> hostTasks_;
  std::string hostLogText_;
  const LogSink hostLog_ = [this](std::string_view tag, std::string_view line) {
    hostLogText_.append(tag).append(": ").append(line) += '\n';
  };
  const host::Executor later_ = [this](host::Task task) { hostTasks_.push_back(std::move(task)); };
  host::MacInputInjector injector_{input_};
  host::RateGovernor rate_{hostLog_};
  host::MediaPipeline pipeline_{capturer_, encoder_, later_, later_};
  const wire::Key hostKey_ = randomBytes<sizeof(wire::Key)>();
  const host::HostMachine machine_;
  host::PacketDispatcher dispatcher_;
  Instant nextHostTimer_;
  Instant nextPicture_;
  std::set<std::pair<uint32_t, uint16_t>> fragmentsSent_;
  std::set<uint64_t> damagedOnTheWay_;  ///< By capture time, which every fragment of a frame carries.
  std::set<uint64_t> sentAgain_;

  // The viewer.
  CheckingDecoder decoder_{encoder_};
  std::unique_ptr<Viewer> viewer_;
  std::string viewerLog_;
  std::vector<transport::SessionStatus> statuses_;
  uint32_t nextToken_ = 0x5EED0001;
  int pairings_ = 0;
};

}  // namespace quorvane::test
