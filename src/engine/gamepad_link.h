#pragma once

#include <memory>

#include "base/log.h"
#include "wire/control_records.h"

namespace quorvane::transport {
class P2pStreamClient;
}

namespace quorvane::engine {

class GamepadForwarder;

/// The plug-in's hold on the game controllers. The forwarder's header cannot follow Qt's, which
/// takes the word "slots", so only this file includes it. Any thread.
class GamepadLink {
 public:
  /// Starts watching the controllers. The client must outlive the link.
  GamepadLink(transport::P2pStreamClient& client, LogSink log);
  ~GamepadLink();

  void applyRumble(const wire::GamepadRumbleData& rumble);
  void resetSessionState();

 private:
  std::unique_ptr<GamepadForwarder> forwarder_;
};

}  // namespace quorvane::engine
