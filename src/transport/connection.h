#pragma once

#include <atomic>
#include <thread>

#include "platform/udp_socket.h"
#include "transport/connect/puncher.h"
#include "transport/connect_target.h"
#include "transport/network_watch.h"
#include "transport/receive/decode_queue.h"
#include "transport/session.h"
#include "transport/streams/data_streams.h"

namespace quorvane::transport {

/// One attempt to reach a host, and the session that follows. It owns the socket, the keys, every
/// buffer and the thread that drives them, so nothing of it can leak into the next attempt.
class Connection {
 public:
  /// All must be set. They are called on the session thread, unless their own types say otherwise.
  struct Events {
    LogSink log;
    std::function<void(const SessionStatus&)> status;
    std::function<void(const wire::CursorUpdateData&)> cursor;
    std::function<void(const wire::GamepadRumbleData&)> rumble;
    ClipboardStream::TextSink clipboardText;
    VideoDecoder::Completion timedPicture;
    /// The thread's last act.
    std::function<void(bool needsNewPairing)> ended;
  };

  struct Setup {
    ConnectTarget target;
    wire::StreamConfigData config;
    bool forceRelay = false;
    std::vector<std::string> publicStunHosts;
    SessionStatus status;  ///< What the user sees so far.
  };

  /// Starts the session thread.
  Connection(Setup setup, VideoDecoder& decoder, AudioPlayer& audio, Events events);
  /// Closes, and waits for the thread. Until `hasEnded` that may mean waiting for a name server.
  ~Connection();

  /// Stops everything without waiting for the thread. After it, no sealed packet is sent and the
  /// decoder is not called. Only from the thread that made the connection.
  void close();
  [[nodiscard]] bool hasEnded() const { return ended_; }
  [[nodiscard]] bool isConnected() const { return connected_; }

  [[nodiscard]] PeerLink& link() { return link_; }
  [[nodiscard]] SessionControls& controls() { return controls_; }
  [[nodiscard]] DataStreams& streams() { return streams_; }

 private:
  void run();
  /// Nothing when the attempt failed or was closed.
  [[nodiscard]] std::optional<Session::Setup> establish();
  [[nodiscard]] std::optional<Session::Setup> establish(const LanTarget& target);
  [[nodiscard]] std::optional<Session::Setup> establish(const PairedTarget& target);
  [[nodiscard]] StunProbe probeStun(std::span<const StunServer> servers);
  [[nodiscard]] bool punch(const PeerRoutes& routes, Puncher::Conditions conditions);
  /// True when the session ended because it needs a new pairing.
  [[nodiscard]] bool stream(Session::Setup setup);

  [[nodiscard]] DatagramSender sender() const;
  [[nodiscard]] std::optional<platform::ReceivedDatagram> receive();
  [[nodiscard]] bool isClosed() const { return stop_.stop_requested(); }
  void showStatus(std::string text);
  std::nullopt_t fail(std::string_view text);

  const Setup setup_;
  const Events events_;
  AudioPlayer& audio_;
  const std::optional<platform::UdpSocket> socket_ = platform::UdpSocket::open();

  PeerLink link_;
  SessionControls controls_;
  DataStreams streams_;
  DecodeQueue decodeQueue_;
  NetworkWatch networkWatch_;
  std::optional<platform::PathMonitor> pathMonitor_;

  SessionStatus status_;         ///< Session thread only.
  wire::DatagramBuffer buffer_;  ///< Session thread only.
  std::atomic<bool> connected_ = false;
  std::atomic<bool> ended_ = false;
  std::stop_source stop_;
  std::thread thread_;
};

}  // namespace quorvane::transport
