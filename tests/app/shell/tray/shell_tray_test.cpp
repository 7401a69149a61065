#include "app/shell/shell_tray.h"

#include <gtest/gtest.h>
#include <private/qgenericunixthemes_p.h>
#include <qpa/qplatformsystemtrayicon.h>
#include <systemd/sd-bus.h>

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusVariant>
#include <QSignalSpy>
#include <QTest>
#include <algorithm>
#include <filesystem>
#include <mutex>
#include <thread>

#include "app/shell/close_behavior.h"
#include "support/child_process.h"
#include "support/session_bus.h"

namespace quorvane::app {
namespace {

TEST(CloseBehavior, ClosingTheWindowFollowsTheSettingAndTheTray) {
  struct Case {
    const char* behavior;
    bool tray;
    WindowClose expected;
  };
  for (const auto& [behavior, tray, expected] : std::initializer_list<Case>{
           {"ask", true, WindowClose::Ask},
           {"ask", false, WindowClose::Ask},
           {"tray", true, WindowClose::KeepInTray},
           {"tray", false, WindowClose::Minimise},
           {"exit", true, WindowClose::Quit},
           {"exit", false, WindowClose::Quit},
           {"", true, WindowClose::Ask},
           {"Tray", true, WindowClose::Ask},
           {"minimise", false, WindowClose::Ask},
       }) {
    EXPECT_EQ(windowCloseFor(QString::fromUtf8(behavior), tray), expected) << behavior << " " << tray;
  }
  EXPECT_EQ(windowCloseName(WindowClose::Ask), "ask");
  EXPECT_EQ(windowCloseName(WindowClose::KeepInTray), "tray");
  EXPECT_EQ(windowCloseName(WindowClose::Minimise), "minimise");
  EXPECT_EQ(windowCloseName(WindowClose::Quit), "exit");
}

TEST(ShellTray, WithoutATrayClosingToItMinimises) {
  const ShellTray tray(nullptr);
  EXPECT_FALSE(tray.available());
  EXPECT_EQ(tray.closeAction(QStringLiteral("tray")), "minimise");
  EXPECT_EQ(tray.closeAction(QStringLiteral("ask")), "ask");
  EXPECT_EQ(tray.closeAction(QStringLiteral("exit")), "exit");
}

using test::SessionBus;

/// A stand-in for the desktop's tray, which items register with: says that it shows them and
/// keeps the bus name of each item registered. Serves the bus on a thread of its own.
class FakeTrayHost {
 public:
  FakeTrayHost() {
    EXPECT_GE(sd_bus_open_user(&bus_), 0);
    EXPECT_GE(sd_bus_add_object_vtable(bus_, nullptr, "/StatusNotifierWatcher", kInterface, kVtable, this),
              0);
    EXPECT_GE(sd_bus_request_name(bus_, kInterface, 0), 0);
    thread_ = std::jthread([this](const std::stop_token& stop) {
      while (!stop.stop_requested()) {
        if (sd_bus_process(bus_, nullptr) > 0) continue;
        sd_bus_wait(bus_, 20'000);
      }
    });
  }
  ~FakeTrayHost() {
    thread_.request_stop();
    thread_.join();
    sd_bus_flush_close_unref(bus_);
  }

  [[nodiscard]] std::string registeredItem() const {
    const std::scoped_lock lock(mutex_);
    return item_;
  }

 private:
  static constexpr const char* kInterface = "org.kde.StatusNotifierWatcher";

  static int registerItem(sd_bus_message* message, void* self, sd_bus_error* /*error*/) {
    const char* service = nullptr;
    if (sd_bus_message_read(message, "s", &service) < 0) return -EINVAL;
    auto* host = static_cast<FakeTrayHost*>(self);
    const std::scoped_lock lock(host->mutex_);
    host->item_ = service[0] == '/' ? sd_bus_message_get_sender(message) : service;
    return sd_bus_reply_method_return(message, "");
  }
  static int registerHost(sd_bus_message* message, void* /*self*/, sd_bus_error* /*error*/) {
    return sd_bus_reply_method_return(message, "");
  }
  static int hostRegistered(sd_bus* /*bus*/, const char* /*path*/, const char* /*interface*/,
                            const char* /*property*/, sd_bus_message* reply, void* /*self*/,
                            sd_bus_error* /*error*/) {
    return sd_bus_message_append(reply, "b", 1);
  }
  static int protocolVersion(sd_bus* /*bus*/, const char* /*path*/, const char* /*interface*/,
                             const char* /*property*/, sd_bus_message* reply, void* /*self*/,
                             sd_bus_error* /*error*/) {
    return sd_bus_message_append(reply, "i", 0);
  }

  static constexpr sd_bus_vtable kVtable[] = {
      SD_BUS_VTABLE_START(0),
      SD_BUS_METHOD("RegisterStatusNotifierItem", "s", "", registerItem, SD_BUS_VTABLE_UNPRIVILEGED),
      SD_BUS_METHOD("RegisterStatusNotifierHost", "s", "", registerHost, SD_BUS_VTABLE_UNPRIVILEGED),
      SD_BUS_PROPERTY("IsStatusNotifierHostRegistered", "b", hostRegistered, 0, SD_BUS_VTABLE_PROPERTY_CONST),
      SD_BUS_PROPERTY("ProtocolVersion", "i", protocolVersion, 0, SD_BUS_VTABLE_PROPERTY_CONST),
      SD_BUS_VTABLE_END};

  sd_bus* bus_ = nullptr;
  mutable std::mutex mutex_;
  std::string item_;
  std::jthread thread_;
};

/// Asks the tray item as the desktop's tray does, without blocking the event loop that answers.
QDBusMessage askItem(const QString& service, const QString& path, const QString& interface,
                     const QString& method, const QVariantList& arguments) {
  QDBusMessage call = QDBusMessage::createMethodCall(service, path, interface, method);
  call.setArguments(arguments);
  const QDBusPendingCall pending = QDBusConnection::sessionBus().asyncCall(call);
  EXPECT_TRUE(QTest::qWaitFor([&] { return pending.isFinished(); }, 5000)) << method.toStdString();
  return pending.reply();
}

/// Each labelled entry under `node`, a menu layout (id, properties, children), with its id.
void collectEntries(const QDBusArgument& node, std::map<QString, int>& entries) {
  int id = 0;
  QVariantMap properties;
  node.beginStructure();
  node >> id >> properties;
  node.beginArray();
  while (!node.atEnd()) {
    QDBusVariant child;
    node >> child;
    collectEntries(child.variant().value<QDBusArgument>(), entries);
  }
  node.endArray();
  node.endStructure();
  if (properties.contains(QStringLiteral("label")))
    entries[properties[QStringLiteral("label")].toString()] = id;
}

TEST(ShellTray, SitsInTheDesktopsTrayAndAnswersItsClicksAndMenu) {
  const SessionBus bus;
  const FakeTrayHost host;
  const QGenericUnixTheme theme;
  ShellTray tray(std::unique_ptr<QPlatformSystemTrayIcon>(theme.createPlatformSystemTrayIcon()));
  ASSERT_TRUE(tray.available());
  EXPECT_EQ(tray.closeAction(QStringLiteral("tray")), "tray");
  ASSERT_TRUE(QTest::qWaitFor([&] { return !host.registeredItem().empty(); }, 5000));
  const QString item = QString::fromStdString(host.registeredItem());

  // The app's icon, in the sizes that trays draw.
  const QDBusMessage pixmaps = askItem(
      item, QStringLiteral("/StatusNotifierItem"), QStringLiteral("org.freedesktop.DBus.Properties"),
      QStringLiteral("Get"), {QStringLiteral("org.kde.StatusNotifierItem"), QStringLiteral("IconPixmap")});
  ASSERT_EQ(pixmaps.arguments().size(), 1) << pixmaps.errorMessage().toStdString();
  const auto images = pixmaps.arguments().front().value<QDBusVariant>().variant().value<QDBusArgument>();
  std::vector<int> sides;
  images.beginArray();
  while (!images.atEnd()) {
    int width = 0;
    int height = 0;
    QByteArray argb;
    images.beginStructure();
    images >> width >> height >> argb;
    images.endStructure();
    EXPECT_EQ(argb.size(), width * height * 4);
    sides.push_back(width);
  }
  images.endArray();
  EXPECT_TRUE(std::ranges::find(sides, 22) != sides.end() && std::ranges::find(sides, 64) != sides.end());

  // A click on the icon brings the window back.
  QSignalSpy shown(&tray, &ShellTray::showRequested);
  QSignalSpy quit(&tray, &ShellTray::quitRequested);
  const QDBusMessage activated =
      askItem(item, QStringLiteral("/StatusNotifierItem"), QStringLiteral("org.kde.StatusNotifierItem"),
              QStringLiteral("Activate"), {0, 0});
  EXPECT_NE(activated.type(), QDBusMessage::ErrorMessage) << activated.errorMessage().toStdString();
  EXPECT_TRUE(QTest::qWaitFor([&] { return shown.count() == 1; }, 3000));
  EXPECT_EQ(quit.count(), 0);

  // The menu's entries, found by their labels in the layout that the tray draws.
  std::map<QString, int> entries;
  const QDBusMessage layout =
      askItem(item, QStringLiteral("/MenuBar"), QStringLiteral("com.canonical.dbusmenu"),
              QStringLiteral("GetLayout"), {0, -1, QStringList{QStringLiteral("label")}});
  ASSERT_EQ(layout.arguments().size(), 2) << layout.errorMessage().toStdString();
  collectEntries(layout.arguments().at(1).value<QDBusArgument>(), entries);
  EXPECT_TRUE(entries.contains(ShellTray::kShowLabel));
  EXPECT_TRUE(entries.contains(ShellTray::kQuitLabel));

  const auto choose = [&](const QString& label) {
    askItem(item, QStringLiteral("/MenuBar"), QStringLiteral("com.canonical.dbusmenu"),
            QStringLiteral("Event"),
            {entries[label], QStringLiteral("clicked"), QVariant::fromValue(QDBusVariant(0)), 0U});
  };
  choose(ShellTray::kShowLabel);
  EXPECT_TRUE(QTest::qWaitFor([&] { return shown.count() == 2; }, 3000));
  EXPECT_EQ(quit.count(), 0);
  choose(ShellTray::kQuitLabel);
  EXPECT_TRUE(QTest::qWaitFor([&] { return quit.count() == 1; }, 3000));
  EXPECT_EQ(shown.count(), 2);
}

}  // namespace
}  // namespace quorvane::app
