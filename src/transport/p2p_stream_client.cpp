#include "transport/p2p_stream_client.h"

#include <nlohmann/json.hpp>

#include "base/freed_memory.h"
#include "base/text.h"
#include "transport/connection.h"

namespace quorvane::transport {
namespace {

using wire::ControlCommandCode;
using wire::PacketType;

constexpr uint8_t kButtonInputKind = 2;
constexpr uint8_t kKeyInputKind = 4;
constexpr uint8_t kUnicodeInputKind = 6;
constexpr uint8_t kPressedFlag = 0x01;
/// Nothing acknowledges input, and a lost release would leave a key or a button down on the host, so
/// releases go out more than once. The host ignores an event whose id repeats the one before it.
constexpr int kReleaseCopies = 3;
/// Nothing acknowledges a goodbye, so it is said twice.
constexpr int kGoodbyeCopies = 2;

/// The callback, or one that does nothing.
template <typename... Arguments>
std::function<void(Arguments...)> orIgnore(const std::function<void(Arguments...)>& callback) {
  if (callback) return callback;
  return [](Arguments...) {};
}

}  // namespace

bool P2pStreamClient::withConnection(const auto& use) const {
  const std::scoped_lock lock(connectionMutex_);
  if (connection_) use(*connection_);
  return connection_ != nullptr;
}

P2pStreamClient::P2pStreamClient(Environment environment, Callbacks callbacks)
    : callbacks_(std::move(callbacks)),
      log_(orIgnore(callbacks_.onLog)),
      environment_(std::move(environment)) {
  environment_.decoder->onLog = log_;
  environment_.decoder->onSessionResetNeeded = [this](const std::string& reason) {
    handleDecoderSessionReset(reason);
  };
  environment_.audioPlayer->onLog = log_;
  wakeMonitor_ = environment_.watchForWake([this] { handleWake(); });
}

P2pStreamClient::~P2pStreamClient() {
  wakeMonitor_.reset();
  replaceConnection(nullptr).reset();
  closing_.clear();
  environment_.audioPlayer->stop();
}

void P2pStreamClient::connectP2p(PairedTarget target, const wire::StreamConfigData& config) {
  disconnect();
  log_("P2P", concat("Pairing device ", target.credentials.deviceId, " via ", target.signalingUrl));
  connect(std::move(target), config, "正在并行 STUN 探测与信令配对...");
}

void P2pStreamClient::connectLan(LanTarget target, const wire::StreamConfigData& config) {
  disconnect();
  const std::string endpoint = concat(target.host, ":", target.port);
  log_("LAN", "Connecting to " + endpoint);
  connect(std::move(target), config, concat("正在直连 ", endpoint, "..."));
}

void P2pStreamClient::connect(ConnectTarget target, const wire::StreamConfigData& config,
                              std::string statusText) {
  target_ = std::move(target);
  wantedConfig_ = config;
  status_ = SessionStatus::connecting(std::move(statusText), config);
  environment_.audioPlayer->start();
  emitStats();
  replaceConnection(makeConnection());
}

std::unique_ptr<Connection> P2pStreamClient::makeConnection() {
  const uint64_t generation = generation_;
  const auto whileCurrent = [this, generation](std::function<void()> task) {
    postToMain([this, generation, task = std::move(task)] {
      if (generation == generation_) task();
    });
  };
  const auto onStatus = [this, whileCurrent](const SessionStatus& status) {
    whileCurrent([this, status] {
      status_ = status;
      if (callbacks_.onStats) callbacks_.onStats(status.toMap(gamepadCount_));
    });
  };
  const auto onClipboardText = [this, whileCurrent](std::string text) {
    whileCurrent([this, text = std::move(text)] { environment_.clipboard->setText(text); });
  };
  const auto onEnded = [this, generation](bool needsNewPairing) {
    postToMain([=, this] { onConnectionEnded(generation, needsNewPairing); });
  };
  return std::make_unique<Connection>(
      Connection::Setup{target_, wantedConfig_, forceRelay_, environment_.publicStunHosts, status_},
      *environment_.decoder, *environment_.audioPlayer,
      Connection::Events{.log = log_,
                         .status = onStatus,
                         .cursor = orIgnore(callbacks_.onCursorUpdate),
                         .rumble = orIgnore(callbacks_.onGamepadRumble),
                         .clipboardText = onClipboardText,
                         .timedPicture = std::bind_front(&JankTelemetry::evaluateAndRecord, &jank_),
                         .ended = onEnded});
}

std::unique_ptr<Connection> P2pStreamClient::replaceConnection(std::unique_ptr<Connection> next) {
  const std::scoped_lock lock(connectionMutex_);
  return std::exchange(connection_, std::move(next));
}

void P2pStreamClient::disconnect() {
  ++generation_;
  sayGoodbye();
  if (auto ended = replaceConnection(nullptr)) {
    ended->close();
    if (!ended->hasEnded()) closing_.push_back(std::move(ended));
  }
  environment_.audioPlayer->stop();
  environment_.decoder->reset();
  status_ = status_.disconnected();
  emitStats();
}

void P2pStreamClient::sayGoodbye() {
  const wire::ControlPayloadData goodbye{.command = ControlCommandCode::GracefulDisconnect,
                                         .requestId = nextControlRequestId_++};
  for (int copy = 0; copy < kGoodbyeCopies; ++copy)
    sendControlPacket(PacketType::ControlCommand, goodbye.serialize());
}

void P2pStreamClient::onConnectionEnded(uint64_t generation, bool needsNewPairing) {
  std::erase_if(closing_, [](const auto& connection) { return connection->hasEnded(); });
  if (!connection_) returnFreedMemory();
  if (needsNewPairing && generation == generation_)
    connectP2p(std::get<PairedTarget>(target_), wantedConfig_);
}

bool P2pStreamClient::isRunning() const {
  return withConnection([](Connection&) {});
}

bool P2pStreamClient::isConnected() const {
  const std::scoped_lock lock(connectionMutex_);
  return connection_ && connection_->isConnected();
}

void P2pStreamClient::updateConfig(wire::StreamConfigData config) {
  wantedConfig_ = config;
  if (!connection_) return;
  config.sessionToken = connection_->link().sessionToken();
  connection_->controls().setActiveConfig(config);
  sendControlPacket(PacketType::ConfigRequest, config.serialize());
}

void P2pStreamClient::setForceRelay(bool forced) {
  forceRelay_ = forced;
  if (!connection_) return;
  connection_->controls().setForceRelay(forced);
  if (forced) connection_->controls().requestReprobe();
}

void P2pStreamClient::reprobeNetwork(bool forceRelay) {
  setForceRelay(forceRelay);
  if (connection_ && !forceRelay) connection_->controls().requestReprobe();
}

void P2pStreamClient::requestKeyframe() {
  sendControlPacket(PacketType::KeyframeRequest, {});
}

void P2pStreamClient::sendInput(uint8_t kind, uint8_t flags, uint16_t d1, uint16_t d2, uint16_t d3) {
  const wire::InputEventData event{kind, flags, d1, d2, d3, nextInputEventId_++};
  const bool releases = (kind == kButtonInputKind || kind == kKeyInputKind) && (flags & kPressedFlag) == 0;
  for (int copy = 0; copy < (releases ? kReleaseCopies : 1); ++copy)
    sendControlPacket(PacketType::InputEvent, event.serialize());
  noteUserInput();
}

void P2pStreamClient::sendUnicodeText(std::u16string_view text) {
  for (const char16_t unit : text) sendInput(kUnicodeInputKind, 0, unit, 0, 0);
}

void P2pStreamClient::setDisplayScale(int64_t percent) {
  sendControlCommand(ControlCommandCode::DisplayScale, saturate<uint16_t>(percent));
}

void P2pStreamClient::setAudioMuted(bool muted) {
  environment_.audioPlayer->setMuted(muted);
  sendControlCommand(ControlCommandCode::AudioMute, muted);
}

void P2pStreamClient::setVideoPaused(bool paused) {
  withConnection([&](Connection& connection) { connection.streams().files().setVideoPaused(paused); });
  sendControlCommand(ControlCommandCode::VideoPause, paused);
}

void P2pStreamClient::sendControlCommand(ControlCommandCode command, uint16_t arg16) {
  const wire::ControlPayloadData request{
      .command = command, .arg16 = arg16, .requestId = nextControlRequestId_++};
  sendControlPacket(PacketType::ControlCommand, request.serialize());
}

void P2pStreamClient::sendControlPacket(PacketType type, ByteView payload) {
  // The socket never blocks, so input leaves from the caller's thread without waiting for another.
  withConnection([&](Connection& connection) { connection.link().sendControlPacket(type, payload); });
}

void P2pStreamClient::noteUserInput() {
  withConnection([](Connection& connection) { connection.controls().noteUserInput(monotonicNow()); });
}

void P2pStreamClient::syncClipboardText(std::string_view text) {
  if (connection_) connection_->streams().clipboard().send(text);
}

bool P2pStreamClient::startP2pFileTransfer(const FileTransferRequest& request) {
  return isConnected() && connection_->streams().files().start(request);
}

void P2pStreamClient::cancelP2pFileTransfer(uint32_t transferId) {
  if (connection_) connection_->streams().files().cancel(transferId);
}

void P2pStreamClient::handleWake() {
  environment_.audioPlayer->handleWillEnterForeground();
  const bool running = withConnection([](Connection& connection) {
    connection.controls().noteNetworkChange(monotonicNow());
    connection.controls().noteDecoderReset();
  });
  if (!running) return;
  environment_.decoder->invalidateSessionForLifecycle("logind PrepareForSleep(false)");
  requestKeyframe();
}

void P2pStreamClient::handleDecoderSessionReset(const std::string& reason) {
  if (!withConnection([](Connection& connection) { connection.controls().noteDecoderReset(); })) return;
  log_("Decoder", concat("Session reset triggered (", reason, ") -> forcing IDR keyframe request"));
  requestKeyframe();
}

void P2pStreamClient::postToMain(std::function<void()> task) const {
  environment_.postToMain([alive = std::weak_ptr(alive_), task = std::move(task)] {
    if (!alive.expired()) task();
  });
}

void P2pStreamClient::emitStats() {
  if (!callbacks_.onStats) return;
  postToMain([this, status = status_] { callbacks_.onStats(status.toMap(gamepadCount_)); });
}

}  // namespace quorvane::transport
