#pragma once

#include <atomic>
#include <memory>

#include "base/settings.h"
#include "platform/clipboard.h"
#include "platform/wake_monitor.h"
#include "transport/connect_target.h"
#include "transport/session_status.h"
#include "transport/streams/file_transfers.h"
#include "transport/streams/jank_telemetry.h"
#include "wire/control_records.h"

namespace quorvane::transport {

class Connection;

/// The viewer's end of remote sessions, one at a time. No call waits for the network or throws;
/// how a session fares shows in the statistics maps.
///
/// It is made, used and destroyed on the main thread, except for the calls marked "any thread".
class P2pStreamClient final : public PacketSender {
 public:
  /// Queues a task for the main thread, and never runs it on the spot. Called from any thread.
  using Executor = std::function<void(std::function<void()>)>;

  struct Environment {
    Executor postToMain;
    std::unique_ptr<VideoDecoder> decoder;
    std::unique_ptr<AudioPlayer> audioPlayer;
    std::unique_ptr<platform::Clipboard> clipboard = platform::openClipboard();
    std::function<std::unique_ptr<platform::WakeMonitor>(std::function<void()>)> watchForWake =
        platform::watchForWake;
    std::vector<std::string> publicStunHosts = Settings::fromEnvironment().stunServers;
  };

  /// Any may be left empty.
  struct Callbacks {
    std::function<void(const nlohmann::json& map)> onStats;               ///< Main thread, in order.
    LogSink onLog;                                                        ///< Any thread.
    std::function<void(const wire::GamepadRumbleData&)> onGamepadRumble;  ///< Session thread.
    std::function<void(const wire::CursorUpdateData&)> onCursorUpdate;    ///< Session thread.
  };

  P2pStreamClient(Environment environment, Callbacks callbacks);
  /// Sends nothing: `disconnect` first to take leave of the host.
  ~P2pStreamClient() override;

  /// Each ends the present session first.
  void connectP2p(PairedTarget target, const wire::StreamConfigData& config);
  void connectLan(LanTarget target, const wire::StreamConfigData& config);
  void disconnect();

  /// From connecting to disconnecting, even if the attempt has failed. Any thread.
  [[nodiscard]] bool isRunning() const;
  /// The host has answered. Any thread.
  [[nodiscard]] bool isConnected() const;

  void updateConfig(wire::StreamConfigData config);
  /// The choice of the relay outlasts the session.
  void setForceRelay(bool forced);
  void reprobeNetwork(bool forceRelay);

  // Any thread. Without a path to a host, what these send is lost.
  void requestKeyframe();
  void sendInput(uint8_t kind, uint8_t flags, uint16_t d1, uint16_t d2, uint16_t d3);
  void sendUnicodeText(std::u16string_view text);
  void setDisplayScale(int64_t percent);
  void setAudioMuted(bool muted);
  void setVideoPaused(bool paused);
  void sendControlCommand(wire::ControlCommandCode command, uint16_t arg16);
  void sendControlPacket(wire::PacketType type, ByteView payload) override;
  /// For input that does not pass through `sendInput`, such as a game controller's.
  void noteUserInput();
  void setConnectedGamepadCount(int64_t count) { gamepadCount_ = count; }

  void syncClipboardText(std::string_view text);
  /// False without a connected session, and for a request that `FileTransfers` refuses.
  bool startP2pFileTransfer(const FileTransferRequest& request);
  void cancelP2pFileTransfer(uint32_t transferId);

 private:
  void connect(ConnectTarget target, const wire::StreamConfigData& config, std::string statusText);
  [[nodiscard]] std::unique_ptr<Connection> makeConnection();
  /// Returns the connection that was current.
  std::unique_ptr<Connection> replaceConnection(std::unique_ptr<Connection> next);
  void sayGoodbye();
  void onConnectionEnded(uint64_t generation, bool needsNewPairing);

  void handleWake();
  void handleDecoderSessionReset(const std::string& reason);

  /// Runs `use`, which must not block, on the current connection. False when there is none.
  bool withConnection(const auto& use) const;
  /// The task is dropped if the client is gone by then.
  void postToMain(std::function<void()> task) const;
  void emitStats();

  const Callbacks callbacks_;
  const LogSink log_;
  const std::shared_ptr<const bool> alive_ = std::make_shared<bool>();
  std::atomic<uint32_t> nextInputEventId_ = 1;
  std::atomic<uint32_t> nextControlRequestId_ = 1;
  std::atomic<int64_t> gamepadCount_ = 0;

  // Main thread only.
  uint64_t generation_ = 0;  ///< What an earlier connection still reports is ignored.
  ConnectTarget target_;
  wire::StreamConfigData wantedConfig_;  ///< The user's choice, whatever the session makes of it.
  bool forceRelay_ = false;
  SessionStatus status_;
  std::vector<std::unique_ptr<Connection>> closing_;  ///< Kept until their threads have ended.

  mutable std::mutex connectionMutex_;  ///< The main thread, its only writer, reads without it.
  std::unique_ptr<Connection> connection_;

  JankTelemetry jank_{*this, log_};
  // These two call back from threads of their own, so they go first.
  Environment environment_;
  std::unique_ptr<platform::WakeMonitor> wakeMonitor_;
};

}  // namespace quorvane::transport
