#include <SDL2/SDL.h>

#include <algorithm>
#include <future>
#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "base/serial_queue.h"
#include "platform/game_controllers.h"

namespace quorvane::platform {
namespace {

constexpr int kWaitMs = 50;
constexpr float kAxisRange = 32767.0F;
constexpr float kFullMotor = 65535.0F;

float stick(SDL_GameController* controller, SDL_GameControllerAxis axis, bool flip) {
  const float value = static_cast<float>(SDL_GameControllerGetAxis(controller, axis)) / kAxisRange;
  return std::clamp(flip ? -value : value, -1.0F, 1.0F);
}

float trigger(SDL_GameController* controller, SDL_GameControllerAxis axis) {
  return std::clamp(static_cast<float>(SDL_GameControllerGetAxis(controller, axis)) / kAxisRange, 0.0F, 1.0F);
}

GamepadElements readElements(SDL_GameController* c) {
  const auto pressed = [c](SDL_GameControllerButton button) {
    return SDL_GameControllerGetButton(c, button) != 0;
  };
  return {.dpadUp = pressed(SDL_CONTROLLER_BUTTON_DPAD_UP),
          .dpadDown = pressed(SDL_CONTROLLER_BUTTON_DPAD_DOWN),
          .dpadLeft = pressed(SDL_CONTROLLER_BUTTON_DPAD_LEFT),
          .dpadRight = pressed(SDL_CONTROLLER_BUTTON_DPAD_RIGHT),
          .buttonA = pressed(SDL_CONTROLLER_BUTTON_A),
          .buttonB = pressed(SDL_CONTROLLER_BUTTON_B),
          .buttonX = pressed(SDL_CONTROLLER_BUTTON_X),
          .buttonY = pressed(SDL_CONTROLLER_BUTTON_Y),
          .leftShoulder = pressed(SDL_CONTROLLER_BUTTON_LEFTSHOULDER),
          .rightShoulder = pressed(SDL_CONTROLLER_BUTTON_RIGHTSHOULDER),
          .menu = pressed(SDL_CONTROLLER_BUTTON_START),
          .options = pressed(SDL_CONTROLLER_BUTTON_BACK),
          .leftThumb = pressed(SDL_CONTROLLER_BUTTON_LEFTSTICK),
          .rightThumb = pressed(SDL_CONTROLLER_BUTTON_RIGHTSTICK),
          .home = pressed(SDL_CONTROLLER_BUTTON_GUIDE),
          .leftTrigger = trigger(c, SDL_CONTROLLER_AXIS_TRIGGERLEFT),
          .rightTrigger = trigger(c, SDL_CONTROLLER_AXIS_TRIGGERRIGHT),
          .leftX = stick(c, SDL_CONTROLLER_AXIS_LEFTX, false),
          // SDL counts down as positive.
          .leftY = stick(c, SDL_CONTROLLER_AXIS_LEFTY, true),
          .rightX = stick(c, SDL_CONTROLLER_AXIS_RIGHTX, false),
          .rightY = stick(c, SDL_CONTROLLER_AXIS_RIGHTY, true)};
}

uint16_t motor(float level) {
  return static_cast<uint16_t>(std::clamp(level, 0.0F, 1.0F) * kFullMotor);
}

/// Watches through SDL on a thread of its own, which alone touches the controllers.
class SdlGameControllers final : public GameControllers {
 public:
  explicit SdlGameControllers(Observers observers) : observers_(std::move(observers)) {}

  ~SdlGameControllers() override {
    {
      const std::scoped_lock lock(mutex_);
      running_ = false;
    }
    wake();
    if (thread_.joinable()) thread_.join();
  }

  /// False when SDL offers no controllers.
  bool start() {
    std::promise<bool> started;
    std::future<bool> outcome = started.get_future();
    thread_ = std::thread([this, &started] { run(started); });
    if (outcome.get()) return true;
    thread_.join();
    return false;
  }

  void rumble(ControllerId controller, float left, float right, std::chrono::milliseconds duration) override {
    {
      const std::scoped_lock lock(mutex_);
      tasks_.push_back([=, this] {
        if (const auto found = open_.find(controller); found != open_.end())
          SDL_GameControllerRumble(found->second, motor(left), motor(right),
                                   static_cast<Uint32>(duration.count()));
      });
    }
    wake();
  }

 private:
  void wake() const {
    if (wakeEvent_ == 0) return;
    SDL_Event event{};
    event.type = wakeEvent_;
    SDL_PushEvent(&event);
  }

  void run(std::promise<bool>& started) {
    nameThisThread("quorvane.pads");
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER | SDL_INIT_EVENTS) != 0) {
      SDL_TLSCleanup();
      return started.set_value(false);
    }
    wakeEvent_ = SDL_RegisterEvents(1);
    started.set_value(true);
    while (true) {
      std::set<ControllerId> changed;
      SDL_Event event;
      if (SDL_WaitEventTimeout(&event, kWaitMs) != 0) {
        do handle(event, changed);
        while (SDL_PollEvent(&event) != 0);
      }
      for (const ControllerId controller : changed) {
        if (const auto found = open_.find(controller); found != open_.end() && observers_.onChanged)
          observers_.onChanged(controller, readElements(found->second));
      }
      std::vector<std::function<void()>> tasks;
      {
        const std::scoped_lock lock(mutex_);
        if (!running_) break;
        tasks.swap(tasks_);
      }
      for (const auto& task : tasks) task();
    }
    for (const auto& [controller, handle] : open_) SDL_GameControllerClose(handle);
    open_.clear();
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER | SDL_INIT_EVENTS);
    SDL_TLSCleanup();  // SDL frees what it keeps for a thread only for threads of its own.
  }

  void handle(const SDL_Event& event, std::set<ControllerId>& changed) {
    switch (event.type) {
      case SDL_CONTROLLERDEVICEADDED:
        return attach(event.cdevice.which);
      case SDL_CONTROLLERDEVICEREMOVED:
        changed.erase(event.cdevice.which);
        return detach(event.cdevice.which);
      case SDL_CONTROLLERAXISMOTION:
        changed.insert(event.caxis.which);
        return;
      case SDL_CONTROLLERBUTTONDOWN:
      case SDL_CONTROLLERBUTTONUP:
        changed.insert(event.cbutton.which);
        return;
      default:
        return;
    }
  }

  void attach(int deviceIndex) {
    SDL_GameController* controller = SDL_GameControllerOpen(deviceIndex);
    if (controller == nullptr) return;
    const ControllerId id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller));
    if (!open_.emplace(id, controller).second) return SDL_GameControllerClose(controller);
    const bool rumbles = SDL_GameControllerHasRumble(controller) == SDL_TRUE;
    const char* name = SDL_GameControllerName(controller);
    if (observers_.onAttached)
      observers_.onAttached(id, name == nullptr ? "" : name, {.leftHandle = rumbles, .rightHandle = rumbles});
  }

  void detach(ControllerId id) {
    const auto found = open_.find(id);
    if (found == open_.end()) return;
    SDL_GameControllerClose(found->second);
    open_.erase(found);
    if (observers_.onDetached) observers_.onDetached(id);
  }

  const Observers observers_;
  std::map<ControllerId, SDL_GameController*> open_;  ///< The thread's own.
  std::atomic<Uint32> wakeEvent_ = 0;
  std::mutex mutex_;
  bool running_ = true;
  std::vector<std::function<void()>> tasks_;
  std::thread thread_;
};

}  // namespace

std::unique_ptr<GameControllers> watchGameControllers(GameControllers::Observers observers) {
  auto controllers = std::make_unique<SdlGameControllers>(std::move(observers));
  if (!controllers->start()) return nullptr;
  return controllers;
}

}  // namespace quorvane::platform
