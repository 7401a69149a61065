#pragma once

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <mutex>

#include "base/log.h"
#include "base/serial_queue.h"
#include "base/time.h"
#include "engine/gamepad/gamepad_state_data.h"
#include "platform/game_controllers.h"
#include "wire/control_records.h"

namespace quorvane::transport {
class P2pStreamClient;
}

namespace quorvane::engine {

/// What the controllers need of the session. Each may be called from any thread.
struct GamepadSession {
  std::function<bool()> isRunning;
  std::function<bool()> isConnected;
  std::function<void(ByteView payload)> sendState;  ///< A game-pad state packet.
  std::function<void()> noteUserInput;
  std::function<void(int64_t count)> setConnectedGamepadCount;

  /// Reaches the transport's session. The client must outlive the forwarder.
  [[nodiscard]] static GamepadSession of(transport::P2pStreamClient& client);
};

/// Forwards the state of up to four game controllers to the host and plays its rumble on them.
/// Changes of the sticks and triggers alone go out at most once per 8 ms; the newest state held back
/// goes out when those 8 ms end. Any thread may call it.
class GamepadForwarder {
 public:
  static constexpr size_t kSlotCount = 4;
  static constexpr Micros kAnalogueInterval = 8ms;

  using Watch =
      std::function<std::unique_ptr<platform::GameControllers>(platform::GameControllers::Observers)>;

  /// Runs the task once the delay has passed.
  using Timer = std::function<void(Micros delay, std::function<void()> task)>;

  struct Environment {
    Watch watch;
    std::function<Instant()> now;
    Timer postAfter;  ///< Empty: a queue of the forwarder's own.
  };

  /// Watches the system's controllers, on the monotonic clock.
  GamepadForwarder(GamepadSession session, LogSink log);
  GamepadForwarder(GamepadSession session, LogSink log, Environment environment);
  ~GamepadForwarder();

  /// Starts watching the controllers; those attached already are taken first. Once.
  void setupGameControllerObservers();
  /// A host's rumble command, from the session thread.
  void applyRumble(const wire::GamepadRumbleData& rumble);
  /// Before a disconnect: the next session hears of every controller at its first change.
  void resetSessionState();

  /// The attached controllers' slot numbers, by controller.
  [[nodiscard]] std::map<platform::GameControllers::ControllerId, uint8_t> slots() const;

 private:
  struct Slot;
  using ControllerId = platform::GameControllers::ControllerId;

  void attach(ControllerId controller, const std::string& vendorName, platform::HapticLocalities haptics);
  void detach(ControllerId controller);
  void handleChanged(ControllerId controller, const platform::GamepadElements& elements);
  /// Sends what was held back of the slot once `delay` has passed. Under `gamepadMutex_`.
  void armHeldBackLocked(const std::shared_ptr<Slot>& slot, Micros delay);
  void sendHeldBack(const std::shared_ptr<Slot>& slot);
  void send(const GamepadStateData& report);

  const GamepadSession session_;
  const LogSink log_;
  const std::function<Instant()> now_;
  std::function<void(Micros, std::function<void()>)> postAfter_;
  const Watch watch_;

  mutable std::mutex gamepadMutex_;  ///< Never held with the transport's own lock.
  std::map<ControllerId, std::shared_ptr<Slot>> gamepadSlots_;
  std::array<bool, kSlotCount> gamepadSlotOccupied_{};

  std::unique_ptr<platform::GameControllers> controllers_;
  SerialQueue hapticsQueue_{"quorvane.haptics"};
  std::unique_ptr<SerialQueue> timerQueue_;  ///< When no `postAfter` was given.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace quorvane::engine
