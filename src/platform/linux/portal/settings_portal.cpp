/*
 * Reads the desktop's color scheme and animation setting from the settings portal over the user's
 * D-Bus, and keeps them current. Opening the source reads both values, subscribes to change
 * signals and then hands the bus to a listening thread. That thread and the callers share the
 * current values and the callback under one mutex.
 */
#include <systemd/sd-bus.h>

#include <mutex>
#include <string_view>
#include <thread>

#include "base/handle.h"
#include "platform/desktop_appearance.h"
#include "platform/linux/desktop/bus_loop.h"

namespace quorvane::platform {
namespace {

constexpr const char* kPortal = "org.freedesktop.portal.Desktop";
constexpr const char* kPortalPath = "/org/freedesktop/portal/desktop";
constexpr const char* kSettings = "org.freedesktop.portal.Settings";
constexpr std::string_view kAppearance = "org.freedesktop.appearance";
constexpr std::string_view kColorScheme = "color-scheme";
constexpr std::string_view kInterface = "org.gnome.desktop.interface";
constexpr std::string_view kAnimations = "enable-animations";
constexpr Micros kCallTimeout = 1s;

using Bus = Handle<sd_bus, sd_bus_flush_close_unref>;
using Message = Handle<sd_bus_message, sd_bus_message_unref>;

/// The portal wraps values in one or two variants, depending on its age; this steps into all of them.
bool enterVariants(sd_bus_message* message) {
  for (;;) {
    char type = 0;
    const char* contents = nullptr;
    if (sd_bus_message_peek_type(message, &type, &contents) <= 0) return false;
    if (type != SD_BUS_TYPE_VARIANT) return true;
    // The containers are never left again, because the value is the last thing read from each
    // message. A uint32 inside two variants takes two rounds, and the third finds the plain type
    // and returns.
    if (sd_bus_message_enter_container(message, SD_BUS_TYPE_VARIANT, contents) < 0) return false;
  }
}

/// Applies one setting, given as a message positioned at its value; false for a setting of no interest.
bool apply(std::string_view space, std::string_view key, sd_bus_message* value, DesktopAppearance& into) {
  if (!enterVariants(value)) return false;
  if (space == kAppearance && key == kColorScheme) {
    uint32_t scheme = 0;
    // Fails if the value has another type, leaving `into` as it was.
    if (sd_bus_message_read_basic(value, SD_BUS_TYPE_UINT32, &scheme) <= 0) return false;
    into.colorScheme = scheme == 1   ? ColorScheme::PreferDark
                       : scheme == 2 ? ColorScheme::PreferLight
                                     : ColorScheme::NoPreference;
    return true;
  }
  if (space == kInterface && key == kAnimations) {
    // sd-bus writes a boolean as an int, so a `bool` would be too small to receive it.
    int enabled = 1;
    if (sd_bus_message_read_basic(value, SD_BUS_TYPE_BOOLEAN, &enabled) <= 0) return false;
    into.reducedMotion = enabled == 0;
    return true;
  }
  return false;
}

void readSetting(sd_bus* bus, std::string_view space, std::string_view key, DesktopAppearance& into) {
  sd_bus_message* reply = nullptr;
  // The calls below need terminated strings, which a string_view does not promise.
  const std::string spaceText(space), keyText(key);
  if (sd_bus_call_method(bus, kPortal, kPortalPath, kSettings, "Read", nullptr, &reply, "ss",
                         spaceText.c_str(), keyText.c_str()) < 0) {
    // A failed read leaves the default in place, so a desktop that lacks one setting can still
    // supply the other.
    return;
  }
  const Message owned(reply);
  apply(space, key, reply, into);
}

class PortalAppearance final : public AppearanceSource {
 public:
  explicit PortalAppearance(Bus bus) : bus_(std::move(bus)) {}

  ~PortalAppearance() override {
    // Stopped and joined before any member is destroyed, as the thread uses the bus, the mutex and
    // the callback. It is not joinable if `start` failed before creating it.
    thread_.request_stop();
    if (thread_.joinable()) thread_.join();
  }

  [[nodiscard]] bool start() {
    DesktopAppearance first;
    // An sd-bus connection must not be used by two threads at once, so the reads and the
    // subscription are completed before the listening thread starts.
    readSetting(bus_.get(), kAppearance, kColorScheme, first);
    readSetting(bus_.get(), kInterface, kAnimations, first);
    current_ = first;
    // No slot is kept, so the subscription lasts as long as the bus. It holds `this`, so the
    // object must not move; its owner keeps it in a unique_ptr.
    if (sd_bus_match_signal(bus_.get(), nullptr, kPortal, kPortalPath, kSettings, "SettingChanged",
                            onSettingChanged, this) < 0) {
      return false;
    }
    thread_ = std::jthread([this](const std::stop_token& stop) { listen(stop); });
    return true;
  }

  [[nodiscard]] DesktopAppearance current() const override {
    const std::scoped_lock lock(mutex_);
    return current_;
  }

  // The callback runs on the listening thread and only for later changes; the present values come
  // from `current`.
  void onChange(std::function<void(DesktopAppearance)> callback) override {
    const std::scoped_lock lock(mutex_);
    callback_ = std::move(callback);
  }

 private:
  static int onSettingChanged(sd_bus_message* signal, void* self, sd_bus_error*) {
    const char* space = nullptr;
    const char* key = nullptr;
    // Leaves the message positioned at the value, as `apply` expects. Both strings belong to the
    // message and are valid only while it is handled.
    if (sd_bus_message_read(signal, "ss", &space, &key) < 0) return 0;
    static_cast<PortalAppearance*>(self)->changed(space, key, signal);
    return 0;
  }

  void changed(std::string_view space, std::string_view key, sd_bus_message* value) {
    std::function<void(DesktopAppearance)> callback;
    DesktopAppearance next;
    {
      const std::scoped_lock lock(mutex_);
      next = current_;
      // Working on a copy leaves `current_` untouched when a setting is of no interest or
      // unreadable, and a signal that repeats the known value goes no further.
      if (!apply(space, key, value, next) || next == current_) return;
      current_ = next;
      callback = callback_;
    }
    // Called on a copy and without the lock, so the callback may itself use `current` or
    // `onChange` without a deadlock. A callback that has just been replaced may therefore still
    // run once.
    if (callback) callback(next);
  }

  void listen(const std::stop_token& stop) { runBusLoop(bus_.get(), doorbell_, stop); }

  Bus bus_;
  mutable std::mutex mutex_;
  DesktopAppearance current_;
  std::function<void(DesktopAppearance)> callback_;
  Doorbell doorbell_;
  std::jthread thread_;
};

}  // namespace

std::unique_ptr<AppearanceSource> openDesktopAppearance() {
  sd_bus* raw = nullptr;
  if (sd_bus_open_user(&raw) < 0) return nullptr;
  Bus bus(raw);
  // Set before the first call, so that an unresponsive portal holds up each read for a second at
  // most. sd-bus counts this in microseconds, as Micros does.
  sd_bus_set_method_call_timeout(bus.get(), kCallTimeout.count());
  // Without the portal on the bus there is nothing to read or watch.
  if (sd_bus_get_name_creds(bus.get(), kPortal, 0, nullptr) < 0) return nullptr;
  auto source = std::make_unique<PortalAppearance>(std::move(bus));
  if (!source->start()) return nullptr;
  return source;
}

}  // namespace quorvane::platform
