#pragma once

#include <functional>
#include <memory>
#include <string>

#include "base/bytes.h"
#include "base/log.h"

namespace quorvane::platform {
class UdpSocket;
}

namespace quorvane::host {

struct MacRemotePolicy;
struct PeerOffer;

/// Serves this desktop to one viewer at a time over the agent's UDP socket. One thread calls `run`;
/// everything else may be called from any thread.
class MacHostServer {
 public:
  struct Options {
    /// Its host stands in for a relay address that an offer leaves out.
    std::string signalingUrl;
    /// Gets every STUN Binding success that arrives, on the thread of `run`.
    std::function<void(ByteView)> onStunResponse;
  };

  /// Opens the desktop and logs which permissions it grants. `socket` must outlive the server.
  MacHostServer(platform::UdpSocket& socket, Options options, LogSink log);
  ~MacHostServer();

  /// The key that the agent publishes when it registers.
  [[nodiscard]] std::string publicKeyBase64() const;

  /// Lets the offer's viewer in, and starts punching towards it.
  void authorizeAndPunchPeerPair(const PeerOffer& offer);
  /// Probes every known route to the viewer after the network has changed.
  void triggerActiveRouteReprobe();
  void setRemotePolicy(const MacRemotePolicy& policy);

  /// The receive loop. It returns after `stop`, with the encoder stopped, the virtual display gone
  /// and every held key and button released.
  void run();
  void stop();

 private:
  struct Parts;
  std::unique_ptr<Parts> parts_;
};

}  // namespace quorvane::host
