#include "support/link/simulated_session.h"

#include "base/text.h"
#include "wire/relay_register.h"

namespace quorvane::test {
namespace {

using platform::SocketAddress;

constexpr Micros kViewerGrain = 1ms;
constexpr Micros kHostTimerInterval = 10ms;

SocketAddress addressOf(std::string_view ip, uint16_t port) {
  return SocketAddress::parse(ip, port).value();
}

bool isRelayRegister(ByteView datagram) {
  return wire::RelayRegister::parse(datagram).has_value();
}

}  // namespace

const SocketAddress SimulatedSession::kViewer = addressOf("203.0.113.10", 40'000);
const SocketAddress SimulatedSession::kHost = addressOf("198.51.100.7", 5000);
const SocketAddress SimulatedSession::kRelay = addressOf("192.0.2.50", 3478);

/// One connection of the viewer, with what the real one owns: keys and path, the user's controls, the
/// search for a path and then the session.
struct SimulatedSession::Viewer {
  Viewer(SimulatedSession& world, const wire::StreamConfigData& config)
      : link([&world](ByteView datagram, const SocketAddress& to) { world.fromViewer(datagram, to); },
             [&world] { return world.now(); }),
        controls(config) {}

  transport::PeerLink link;
  transport::SessionControls controls;
  transport::PeerRoutes routes;
  transport::ConnectTimes times;
  std::optional<transport::Puncher> puncher;
  std::optional<transport::Session> session;
  std::deque<std::pair<Bytes, SocketAddress>> inbox;
};

SimulatedSession::SimulatedSession(const NetworkOptions& options)
    : options_(options),
      directOpen_(options.directOpen),
      toViewer_(options.direct, options.seed),
      toHost_(options.direct, options.seed + 1),
      relayToViewer_(options.relay, options.seed + 2),
      relayToHost_(options.relay, options.seed + 3),
      machine_{.sink = *this,
               .clock = *this,
               .pipeline = pipeline_,
               .rate = rate_,
               .injector = injector_,
               .clipboard = clipboard_,
               .permissions =
                   [] {
                     return host::MacTccPermissionStatus{true, true};
                   },
               .lockScreen = [] {},
               .log = hostLog_},
      dispatcher_(machine_, hostKey_),
      nextHostTimer_(now_),
      nextPicture_(now_) {
  pair();
}

SimulatedSession::~SimulatedSession() {
  viewer_.reset();
  dispatcher_.teardownActiveSession(/*lockIfConfigured=*/false);
  runHost();
}

void SimulatedSession::pair() {
  const auto previous = std::move(viewer_);
  viewer_ = std::make_unique<Viewer>(*this, options_.requested);
  const uint32_t token = nextToken_++;
  const std::string hostKey = toBase64(wire::x25519PublicKey(hostKey_));
  if (!viewer_->link.activate(hostKey, token)) throw std::logic_error("the viewer's keys do not activate");
  ++pairings_;

  const host::SessionGrant grant{
      .token = token, .peerPubKey = viewer_->link.publicKeyBase64(), .relayMax = options_.relayMax};
  dispatcher_.onPairing({.grant = grant, .peers = {kViewer}, .relay = kRelay}, now_);

  const wire::CandidateEndpoint candidate{.ip = kHost.ip(), .port = kHost.port(), .kind = "srflx"};
  viewer_->routes = {.candidates = {{candidate, kHost, transport::pathPriorityScore(kHost.ip())}},
                     .relay = kRelay};
  viewer_->times = {.sessionStart = now_};
  viewer_->puncher.emplace(
      viewer_->link, viewer_->routes, transport::Puncher::Conditions{.hasPublicAddress = true},
      transport::Puncher::Reports{
          .log = [this](std::string_view tag,
                        std::string_view line) { viewerLog_.append(tag).append(": ").append(line) += '\n'; },
          .status = [](std::string) {}},
      now_);
}

void SimulatedSession::runFor(Micros duration) {
  for (const Instant end = now_ + duration; now_ < end;) {
    runHost();
    runViewer(std::min(end, now_ + kViewerGrain));
    if (viewer_->session && viewer_->session->needsNewPairing()) pair();
  }
}

void SimulatedSession::blackOut(Micros length) {
  for (SimulatedLink* link : {&toViewer_, &toHost_, &relayToViewer_, &relayToHost_})
    link->dropAllUntil(now_ + length);
}

void SimulatedSession::forgetHostSession() {
  dispatcher_.teardownActiveSession(/*lockIfConfigured=*/false);
  runHost();
}

void SimulatedSession::changeViewerNetwork() {
  viewer_->controls.noteNetworkChange(now_);
}

Micros SimulatedSession::sinceLastPicture() const {
  const auto last = decoder_.lastPicture();
  return last ? now_ - *last : Micros::max();
}

int SimulatedSession::viewerPathScore() const {
  return viewer_->link.path().score;
}

void SimulatedSession::sendRaw(ByteView datagram, const SocketAddress& to) {
  if (to == kRelay) {
    if (!isRelayRegister(datagram)) traceToViewer(datagram, relayToViewer_.send(datagram, now_));
  } else if (to == kViewer) {
    traceToViewer(datagram, directOpen_ && toViewer_.send(datagram, now_));
  }
}

void SimulatedSession::traceToViewer(ByteView datagram, bool arrives) {
  const auto header = wire::PacketHeader::parse(datagram);
  if (!header || header->type != wire::PacketType::VideoFragment) return;
  if (!fragmentsSent_.emplace(header->frameId, header->fragIdx).second && arrives) {
    sentAgain_.insert(header->timestampUs);
  }
  if (!arrives) damagedOnTheWay_.insert(header->timestampUs);
}

int SimulatedSession::repairedFrames() const {
  return static_cast<int>(std::ranges::count_if(
      damagedOnTheWay_, [this](uint64_t frame) { return decoder_.decodedFrameOf(frame); }));
}

int SimulatedSession::retransmittedFrames() const {
  return static_cast<int>(std::ranges::count_if(damagedOnTheWay_, [this](uint64_t frame) {
    return sentAgain_.contains(frame) && decoder_.decodedFrameOf(frame);
  }));
}

void SimulatedSession::fromViewer(ByteView datagram, const SocketAddress& to) {
  if (to == kRelay) {
    if (!isRelayRegister(datagram)) relayToHost_.send(datagram, now_);
  } else if (to == kHost && directOpen_) {
    toHost_.send(datagram, now_);
  }
}

// The media thread is asleep, but the receive loop goes on, as on its own thread. What the pipeline
// queues waits until the frame is out: starting it again now would replace the encoder's output while
// that output is running.
void SimulatedSession::sleepFor(Micros duration) {
  for (const Instant end = now_ + duration; now_ < end;) {
    runViewer(std::min(end, now_ + kViewerGrain));
    runReceiveLoop();
  }
}

void SimulatedSession::runReceiveLoop() {
  for (auto* link : {&toHost_, &relayToHost_}) {
    const SocketAddress& from = link == &toHost_ ? kViewer : kRelay;
    while (auto datagram = link->receive(now_)) dispatcher_.handlePacket(*datagram, from, now_);
  }
  if (now_ >= nextHostTimer_) {
    nextHostTimer_ = now_ + kHostTimerInterval;
    dispatcher_.onTimer(now_);
  }
}

void SimulatedSession::runHost() {
  runReceiveLoop();
  for (; !hostTasks_.empty(); hostTasks_.pop_front()) hostTasks_.front()();

  const int fps = capturer_.starts.empty() ? 60 : std::max(capturer_.starts.back().fps, 1);
  if (now_ >= nextPicture_ || capturer_.frameWanted) {
    nextPicture_ = now_ + std::chrono::duration_cast<Micros>(1s) / fps;
    capturer_.deliver(now_);
  }
}

void SimulatedSession::runViewer(Instant until) {
  while (now_ < until) {
    now_ = std::min(until, now_ + kViewerGrain);
    for (auto* link : {&toViewer_, &relayToViewer_}) {
      const SocketAddress& from = link == &toViewer_ ? kHost : kRelay;
      while (auto datagram = link->receive(now_)) viewer_->inbox.emplace_back(std::move(*datagram), from);
    }
    do {
      viewerPass();
    } while (!viewer_->inbox.empty());
  }
}

void SimulatedSession::viewerPass() {
  Viewer& viewer = *viewer_;
  decoder_.now = now_;
  std::optional<std::pair<Bytes, SocketAddress>> datagram;
  if (!viewer.inbox.empty()) {
    datagram = std::move(viewer.inbox.front());
    viewer.inbox.pop_front();
  }

  if (viewer.puncher) {
    const auto progress = viewer.puncher->advance(viewer.controls.forceRelay(), now_);
    if (progress == transport::Puncher::Progress::Searching) {
      if (datagram) viewer.puncher->onDatagram(datagram->first, datagram->second, now_);
      return;
    }
    viewer.puncher.reset();
    if (progress == transport::Puncher::Progress::TimedOut) return;
    viewer.times.punch = std::chrono::duration_cast<Millis>(now_ - viewer.times.sessionStart);
    const LogSink log = [this](std::string_view tag, std::string_view line) {
      viewerLog_.append(tag).append(": ").append(line) += '\n';
    };
    viewer.session.emplace(
        transport::Session::Setup{viewer.routes, options_.relayMax, viewer.times, "正在连接"}, viewer.link,
        viewer.controls, decoder_,
        transport::Session::Outputs{
            .log = log,
            .status = [this](const transport::SessionStatus& status) { statuses_.push_back(status); },
            .audio = [](ByteView) {},
            .dataStream = [](ByteView) {},
            .cursor = [](const wire::CursorUpdateData&) {},
            .rumble = [](const wire::GamepadRumbleData&) {}},
        now_);
  }
  if (!viewer.session || viewer.session->needsNewPairing()) return;
  viewer.session->beginPass(now_);
  if (datagram) viewer.session->onDatagram(datagram->first, datagram->second, now_);
  viewer.session->endPass(now_);
}

}  // namespace quorvane::test
