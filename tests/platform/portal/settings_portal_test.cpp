#include <gtest/gtest.h>
#include <systemd/sd-bus.h>

#include <atomic>
#include <filesystem>
#include <future>
#include <thread>

#include "platform/desktop_appearance.h"
#include "support/child_process.h"
#include "support/session_bus.h"

namespace quorvane::platform {
namespace {

using test::SessionBus;

/// A stand-in for the desktop's settings portal: answers Read in the older, doubly wrapped form
/// and sends SettingChanged when asked.
class FakePortal {
 public:
  FakePortal(uint32_t colorScheme, bool animations) : colorScheme_(colorScheme), animations_(animations) {
    EXPECT_GE(sd_bus_open_user(&bus_), 0);
    EXPECT_GE(sd_bus_add_object_vtable(bus_, nullptr, kPath, kInterface, kVtable, this), 0);
    EXPECT_GE(sd_bus_request_name(bus_, "org.freedesktop.portal.Desktop", 0), 0);
    thread_ = std::jthread([this](const std::stop_token& stop) {
      while (!stop.stop_requested()) {
        if (sd_bus_process(bus_, nullptr) > 0) continue;
        sd_bus_wait(bus_, 20'000);
        if (pendingScheme_ >= 0) {
          sd_bus_emit_signal(bus_, kPath, kInterface, "SettingChanged", "ssv", "org.freedesktop.appearance",
                             "color-scheme", "u", static_cast<uint32_t>(pendingScheme_.exchange(-1)));
        }
      }
    });
  }
  ~FakePortal() {
    thread_.request_stop();
    thread_.join();
    sd_bus_flush_close_unref(bus_);
  }

  void changeColorScheme(uint32_t scheme) { pendingScheme_ = static_cast<int>(scheme); }

 private:
  static constexpr const char* kPath = "/org/freedesktop/portal/desktop";
  static constexpr const char* kInterface = "org.freedesktop.portal.Settings";

  static int read(sd_bus_message* call, void* self, sd_bus_error*) {
    auto* portal = static_cast<FakePortal*>(self);
    const char* space = nullptr;
    const char* key = nullptr;
    sd_bus_message_read(call, "ss", &space, &key);
    sd_bus_message* reply = nullptr;
    sd_bus_message_new_method_return(call, &reply);
    sd_bus_message_open_container(reply, 'v', "v");
    if (std::string_view(key) == "color-scheme") {
      sd_bus_message_append(reply, "v", "u", portal->colorScheme_);
    } else {
      sd_bus_message_append(reply, "v", "b", portal->animations_ ? 1 : 0);
    }
    sd_bus_message_close_container(reply);
    const int sent = sd_bus_send(nullptr, reply, nullptr);
    sd_bus_message_unref(reply);
    return sent;
  }

  static constexpr sd_bus_vtable kVtable[] = {
      SD_BUS_VTABLE_START(0),
      SD_BUS_METHOD("Read", "ss", "v", read, SD_BUS_VTABLE_UNPRIVILEGED),
      SD_BUS_SIGNAL("SettingChanged", "ssv", 0),
      SD_BUS_VTABLE_END,
  };

  uint32_t colorScheme_;
  bool animations_;
  std::atomic<int> pendingScheme_{-1};
  sd_bus* bus_ = nullptr;
  std::jthread thread_;
};

TEST(SettingsPortal, WithoutThePortalThereIsNoSource) {
  const SessionBus bus;
  EXPECT_EQ(openDesktopAppearance(), nullptr);
}

TEST(SettingsPortal, ReadsTheSchemeAndAnimationsAndFollowsChanges) {
  const SessionBus bus;
  FakePortal portal(/*prefer dark*/ 1, /*animations*/ false);
  const auto source = openDesktopAppearance();
  ASSERT_NE(source, nullptr);
  EXPECT_EQ(source->current(), (DesktopAppearance{ColorScheme::PreferDark, true}));

  std::promise<DesktopAppearance> changed;
  source->onChange([&](DesktopAppearance appearance) { changed.set_value(appearance); });
  portal.changeColorScheme(2);
  auto next = changed.get_future();
  ASSERT_EQ(next.wait_for(test::kPatience), std::future_status::ready);
  EXPECT_EQ(next.get(), (DesktopAppearance{ColorScheme::PreferLight, true}));
  EXPECT_EQ(source->current().colorScheme, ColorScheme::PreferLight);
}

}  // namespace
}  // namespace quorvane::platform
