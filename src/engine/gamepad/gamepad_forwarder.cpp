#include "engine/gamepad/gamepad_forwarder.h"

#include "engine/gamepad/gamepad_mapping.h"
#include "transport/p2p_stream_client.h"

namespace quorvane::engine {
namespace {

/// The seven values of a report that tell whether anything changed.
struct Values {
  uint16_t buttons = 0;
  uint8_t leftTrigger = 0, rightTrigger = 0;
  int16_t leftX = 0, leftY = 0, rightX = 0, rightY = 0;

  friend bool operator==(const Values&, const Values&) = default;
};

}  // namespace

/// One attached controller and what was last reported of it.
struct GamepadForwarder::Slot {
  uint8_t number = 0;
  ControllerId controller = 0;
  platform::HapticLocalities haptics;
  uint32_t seq = 0;
  Instant lastSent{};
  std::optional<Values> last;  ///< Empty: nothing reported in this session.
  bool hasSentConnected = false;
  std::optional<Values> heldBack;  ///< A change that came too soon after the last report.
  bool timerArmed = false;

  [[nodiscard]] GamepadStateData report(const Values& values) const {
    return {.slot = number,
            .buttons = values.buttons,
            .leftTrigger = values.leftTrigger,
            .rightTrigger = values.rightTrigger,
            .leftX = values.leftX,
            .leftY = values.leftY,
            .rightX = values.rightX,
            .rightY = values.rightY,
            .seq = seq};
  }

  /// Takes `values` as reported now.
  GamepadStateData noteSent(const Values& values, Instant now) {
    ++seq;
    lastSent = now;
    last = values;
    hasSentConnected = true;
    heldBack.reset();
    return report(values);
  }
};

namespace {

Values valuesOf(const platform::GamepadElements& e) {
  return {.buttons = buttonWord(e),
          .leftTrigger = mapTrigger(e.leftTrigger),
          .rightTrigger = mapTrigger(e.rightTrigger),
          .leftX = mapAppleStick(e.leftX),
          .leftY = mapAppleStick(e.leftY),
          .rightX = mapAppleStick(e.rightX),
          .rightY = mapAppleStick(e.rightY)};
}

std::string slotText(uint8_t number) {
  return std::to_string(number);
}

}  // namespace

GamepadSession GamepadSession::of(transport::P2pStreamClient& client) {
  return {
      .isRunning = [&client] { return client.isRunning(); },
      .isConnected = [&client] { return client.isConnected(); },
      .sendState =
          [&client](ByteView payload) { client.sendControlPacket(wire::PacketType::GamepadState, payload); },
      .noteUserInput = [&client] { client.noteUserInput(); },
      .setConnectedGamepadCount = [&client](int64_t count) { client.setConnectedGamepadCount(count); }};
}

GamepadForwarder::GamepadForwarder(GamepadSession session, LogSink log)
    : GamepadForwarder(std::move(session), std::move(log),
                       {.watch = platform::watchGameControllers, .now = monotonicNow, .postAfter = {}}) {}

GamepadForwarder::GamepadForwarder(GamepadSession session, LogSink log, Environment environment)
    : session_(std::move(session)),
      log_(std::move(log)),
      now_(std::move(environment.now)),
      postAfter_(std::move(environment.postAfter)),
      watch_(std::move(environment.watch)) {
  if (!postAfter_) {
    timerQueue_ = std::make_unique<SerialQueue>("quorvane.pads");
    postAfter_ = [queue = timerQueue_.get()](Micros delay, std::function<void()> task) {
      queue->postAfter(delay, std::move(task));
    };
  }
}

GamepadForwarder::~GamepadForwarder() {
  // First the controllers, whose thread reports to the rest; rumble runs on the haptics queue, so
  // they go there.
  hapticsQueue_.run([this] { controllers_.reset(); });
  alive_.reset();
  timerQueue_.reset();
}

void GamepadForwarder::setupGameControllerObservers() {
  if (controllers_) return;
  auto controllers = watch_(
      {.onAttached = [this](ControllerId id, const std::string& name,
                            platform::HapticLocalities haptics) { attach(id, name, haptics); },
       .onDetached = [this](ControllerId id) { detach(id); },
       .onChanged = [this](ControllerId id,
                           const platform::GamepadElements& elements) { handleChanged(id, elements); }});
  hapticsQueue_.run([&] { controllers_ = std::move(controllers); });
}

std::map<GamepadForwarder::ControllerId, uint8_t> GamepadForwarder::slots() const {
  const std::scoped_lock lock(gamepadMutex_);
  std::map<ControllerId, uint8_t> numbers;
  for (const auto& [controller, slot] : gamepadSlots_) numbers.emplace(controller, slot->number);
  return numbers;
}

void GamepadForwarder::attach(ControllerId controller, const std::string& vendorName,
                              platform::HapticLocalities haptics) {
  uint8_t number = 0;
  size_t count = 0;
  {
    const std::scoped_lock lock(gamepadMutex_);
    if (const auto found = gamepadSlots_.find(controller); found != gamepadSlots_.end()) {
      number = found->second->number;
    } else {
      const auto free = std::find(gamepadSlotOccupied_.begin(), gamepadSlotOccupied_.end(), false);
      if (free == gamepadSlotOccupied_.end()) return;
      *free = true;
      auto slot = std::make_shared<Slot>();
      slot->number = static_cast<uint8_t>(free - gamepadSlotOccupied_.begin());
      slot->controller = controller;
      slot->haptics = haptics;
      number = slot->number;
      gamepadSlots_.emplace(controller, std::move(slot));
    }
    count = gamepadSlots_.size();
  }
  session_.setConnectedGamepadCount(static_cast<int64_t>(count));
  if (log_)
    log_("Gamepad", "Attached SDL2 GameController slot=" + slotText(number) + " (" +
                        (vendorName.empty() ? "Controller" : vendorName) + ")");
}

void GamepadForwarder::detach(ControllerId controller) {
  std::shared_ptr<Slot> slot;
  size_t count = 0;
  {
    const std::scoped_lock lock(gamepadMutex_);
    if (const auto found = gamepadSlots_.find(controller); found != gamepadSlots_.end()) {
      slot = found->second;
      gamepadSlotOccupied_[slot->number] = false;
      gamepadSlots_.erase(found);
    }
    count = gamepadSlots_.size();
  }
  session_.setConnectedGamepadCount(static_cast<int64_t>(count));
  if (!slot) return;
  hapticsQueue_.post([this, controller] {
    if (controllers_) controllers_->rumble(controller, 0, 0, {});
  });
  if (session_.isRunning() && session_.isConnected()) {
    std::optional<GamepadStateData> goodbye;
    {
      const std::scoped_lock lock(gamepadMutex_);
      slot->heldBack.reset();
      if (slot->hasSentConnected)
        goodbye = GamepadStateData{.slot = slot->number, .connected = false, .seq = ++slot->seq};
    }
    if (goodbye && session_.isRunning()) {
      session_.noteUserInput();
      session_.sendState(goodbye->serialize());
    }
  }
  if (log_) log_("Gamepad", "Detached SDL2 GameController slot=" + slotText(slot->number));
}

void GamepadForwarder::handleChanged(ControllerId controller, const platform::GamepadElements& elements) {
  if (!session_.isRunning() || !session_.isConnected()) return;
  const Values values = valuesOf(elements);
  const Instant now = now_();
  std::optional<GamepadStateData> report;
  {
    const std::scoped_lock lock(gamepadMutex_);
    const auto found = gamepadSlots_.find(controller);
    if (found == gamepadSlots_.end()) return;
    const std::shared_ptr<Slot>& slot = found->second;
    const bool changed = slot->last != values;
    const bool buttonsChanged = !slot->last || slot->last->buttons != values.buttons;
    const Micros since = now - slot->lastSent;
    if (!slot->hasSentConnected || (changed && (buttonsChanged || since >= kAnalogueInterval))) {
      report = slot->noteSent(values, now);
    } else if (!changed) {
      slot->heldBack.reset();
    } else {
      // Held back until the interval ends, so that the last position of a stick is not lost.
      slot->heldBack = values;
      if (!std::exchange(slot->timerArmed, true)) armHeldBackLocked(slot, kAnalogueInterval - since);
    }
  }
  if (report) send(*report);
}

void GamepadForwarder::armHeldBackLocked(const std::shared_ptr<Slot>& slot, Micros delay) {
  postAfter_(delay, [this, weakSlot = std::weak_ptr(slot), alive = std::weak_ptr(alive_)] {
    if (alive.expired()) return;
    if (const auto held = weakSlot.lock()) sendHeldBack(held);
  });
}

void GamepadForwarder::sendHeldBack(const std::shared_ptr<Slot>& slot) {
  const bool live = session_.isRunning() && session_.isConnected();
  const Instant now = now_();
  std::optional<GamepadStateData> report;
  {
    const std::scoped_lock lock(gamepadMutex_);
    slot->timerArmed = false;
    const auto found = gamepadSlots_.find(slot->controller);
    if (found == gamepadSlots_.end() || found->second != slot || !slot->heldBack) return;
    if (!live) {
      slot->heldBack.reset();
      return;
    }
    // A button report went out meanwhile: the stick waits out the interval since that report.
    if (const Micros since = now - slot->lastSent; since < kAnalogueInterval) {
      slot->timerArmed = true;
      armHeldBackLocked(slot, kAnalogueInterval - since);
      return;
    }
    report = slot->noteSent(*slot->heldBack, now);
  }
  send(*report);
}

void GamepadForwarder::send(const GamepadStateData& report) {
  if (!session_.isRunning()) return;
  session_.noteUserInput();
  session_.sendState(report.serialize());
}

void GamepadForwarder::applyRumble(const wire::GamepadRumbleData& rumble) {
  std::shared_ptr<Slot> slot;
  {
    const std::scoped_lock lock(gamepadMutex_);
    for (const auto& [controller, candidate] : gamepadSlots_)
      if (candidate->number == rumble.slot) slot = candidate;
  }
  if (!slot) return;
  hapticsQueue_.post([this, controller = slot->controller, haptics = slot->haptics, rumble] {
    if (!controllers_ || !haptics.any()) return;
    const RumblePlan plan = RumblePlan::of(rumble, haptics);
    float left = 0;
    float right = 0;
    if (plan.left && !plan.left->stops()) {
      left = plan.left->intensity;
      // A side that covers the whole controller drives both motors.
      if (plan.left->locality != RumbleSide::Locality::LeftHandle) right = left;
    }
    if (plan.right) right = plan.right->stops() ? 0 : plan.right->intensity;
    controllers_->rumble(controller, left, right, plan.duration);
  });
}

void GamepadForwarder::resetSessionState() {
  std::vector<ControllerId> controllers;
  {
    const std::scoped_lock lock(gamepadMutex_);
    for (const auto& [controller, slot] : gamepadSlots_) {
      slot->hasSentConnected = false;
      slot->last.reset();
      slot->heldBack.reset();
      controllers.push_back(controller);
    }
  }
  if (controllers.empty()) return;
  hapticsQueue_.post([this, controllers = std::move(controllers)] {
    if (!controllers_) return;
    for (const ControllerId controller : controllers) controllers_->rumble(controller, 0, 0, {});
  });
}

}  // namespace quorvane::engine
