/*
 * Passes calls on to the one forwarder it owns, which is already watching the controllers when the
 * constructor returns.
 */
#include "engine/gamepad_link.h"

#include "engine/gamepad/gamepad_forwarder.h"

namespace quorvane::engine {

GamepadLink::GamepadLink(transport::P2pStreamClient& client, LogSink log)
    : forwarder_(std::make_unique<GamepadForwarder>(GamepadSession::of(client), std::move(log))) {
  forwarder_->setupGameControllerObservers();
}

// Defined here because destroying the `unique_ptr` needs the complete forwarder type.
GamepadLink::~GamepadLink() = default;

void GamepadLink::applyRumble(const wire::GamepadRumbleData& rumble) {
  forwarder_->applyRumble(rumble);
}

void GamepadLink::resetSessionState() {
  forwarder_->resetSessionState();
}

}  // namespace quorvane::engine
