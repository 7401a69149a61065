/*
 * Builds the parts of the host and connects them across threads. Pairings and reprobes are posted
 * to the receive loop, where the dispatcher handles them, while media work and screen locking go
 * to a serial background queue. The destination of each task matters: the dispatcher is used only
 * from the loop's tasks, from the loop itself, and from `run` once the loop has ended.
 */
#include "host/session/mac_host_server.h"

#include "base/serial_queue.h"
#include "base/text.h"
#include "host/media/system_media.h"
#include "host/session/packet_dispatcher.h"
#include "host/session/receive_loop.h"
#include "host/signaling/remote_policy.h"
#include "platform/screen_lock.h"

namespace quorvane::host {
namespace {

// An empty display list and a screen error both count as no permission.
bool canCapture(platform::ScreenSource& screen) {
  try {
    return !screen.displays().empty();
  } catch (const platform::ScreenError&) {
    return false;
  }
}

std::string describePreCheck(const MacTccPermissionStatus& status, bool supportsVirtualDisplay) {
  return concat(
      "Permission pre-check | screen_recording=",
      status.screenRecordingGranted
          ? "YES"
          : "NO (请检查 X 服务器是否运行、DISPLAY 与 XAUTHORITY 是否可用，然后重启)",
      " accessibility=", status.accessibilityGranted ? "YES" : "NO (请确认 X 服务器提供 XTEST 与 RANDR 扩展)",
      " virtual_display_api=", supportsVirtualDisplay ? "YES" : "NO");
}

}  // namespace

/// Each part is declared after the parts that it uses.
struct MacHostServer::Parts {
  Parts(platform::UdpSocket& socket, Options serverOptions, LogSink logSink)
      : options(std::move(serverOptions)), log(std::move(logSink)), loop(socket) {}

  // Asks the screen and the input device on each call, so a later answer can differ from the one
  // logged at start.
  [[nodiscard]] MacTccPermissionStatus permissions() const {
    return {.screenRecordingGranted = canCapture(*screen), .accessibilityGranted = input->isAvailable()};
  }

  // Runs on the background queue so that the receive loop does not wait for the lock. A result
  // with a value is the failure's message.
  void triggerMacLockScreen() {
    background.post([this] {
      if (const auto failure = platform::lockScreen()) log("Session", "Screen lock failed: " + *failure);
    });
  }

  const Options options;
  const LogSink log;
  // Drawn anew for each server, so the public key changes with every construction and has to be
  // published again.
  const wire::Key privateKey = randomBytes<sizeof(wire::Key)>();
  ReceiveLoop loop;

  const std::unique_ptr<platform::ScreenSource> screen = platform::makeScreenSource();
  const std::unique_ptr<platform::InputDevice> input = platform::openInputDevice();
  const std::unique_ptr<platform::Clipboard> clipboard = platform::openClipboard();
  const std::unique_ptr<VideoEncoder> encoder = makeSystemEncoder();
  const std::unique_ptr<ScreenCapturer> capturer = makeSystemCapturer(log);

  MacInputInjector injector{*input};
  RateGovernor rate{log};
  // These lambdas reach `background`, which is declared below and does not exist yet. The pipeline
  // may call them only after construction.
  MediaPipeline pipeline{*capturer, *encoder, [this](Task task) { background.post(std::move(task)); },
                         [this](Task task) { loop.post(std::move(task)); }};
  // Declared after the pipeline, encoder and capturer, so it is destroyed before them, and they
  // outlive the queue whose tasks use them.
  SerialQueue background{"com.quorvane.pipeline"};

  const HostMachine machine{.sink = loop,
                            .clock = loop,
                            .pipeline = pipeline,
                            .rate = rate,
                            .injector = injector,
                            .clipboard = *clipboard,
                            .permissions = [this] { return permissions(); },
                            .lockScreen = [this] { triggerMacLockScreen(); },
                            .log = log};
  PacketDispatcher dispatcher{machine, privateKey};
};

MacHostServer::MacHostServer(platform::UdpSocket& socket, Options options, LogSink log)
    : parts_(std::make_unique<Parts>(socket, std::move(options), std::move(log))) {
  parts_->log("Perm", describePreCheck(parts_->permissions(), parts_->capturer->supportsVirtualDisplay()));
}

// Defined here because `unique_ptr` needs the complete `Parts` to delete it, and the header only
// declares that type.
MacHostServer::~MacHostServer() = default;

std::string MacHostServer::publicKeyBase64() const {
  return toBase64(wire::x25519PublicKey(parts_->privateKey));
}

void MacHostServer::authorizeAndPunchPeerPair(const PeerOffer& offer) {
  // The capture is evaluated on the caller's thread, so the offer is resolved before posting and
  // need not outlive this call. The time is read later, when the task runs.
  parts_->loop.post([this, pairing = resolvePairing(offer, parts_->options.signalingUrl, parts_->log)] {
    parts_->dispatcher.onPairing(pairing, monotonicNow());
  });
}

void MacHostServer::triggerActiveRouteReprobe() {
  parts_->loop.post([this] { parts_->dispatcher.triggerActiveRouteReprobe(monotonicNow()); });
}

// Goes straight to the rate governor on the caller's thread, without passing through the loop.
void MacHostServer::setRemotePolicy(const MacRemotePolicy& policy) {
  parts_->rate.setTuning(
      {.cwndMinKb = saturate<uint32_t>(policy.cwndMinKb), .cwndBdpMultiplier = policy.cwndBdpMultiplier});
}

void MacHostServer::run() {
  parts_->loop.run(parts_->dispatcher, parts_->options.onStunResponse);
  // The loop has returned, so the teardown is called directly instead of being posted to it. The
  // argument keeps the screen from being locked on this way out.
  parts_->dispatcher.teardownActiveSession(/*lockIfConfigured=*/false);
  // The queue is serial, so this empty task comes after the shutdown queued by the teardown, and
  // waiting for it means waiting for the encoder and capturer to stop.
  parts_->background.run([] {});  // The pipeline stops there.
}

// Only ends the loop; the cleanup follows on the thread that called `run`.
void MacHostServer::stop() {
  parts_->loop.stop();
}

}  // namespace quorvane::host
