#include <QtQml/qqmlextensionplugin.h>
#include <gmock/gmock.h>

#include <QDir>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <iostream>
#include <memory>

#include "app/bridge/event_channel.h"
#include "app/bridge/method_channel.h"
#include "app/bridge/texture_registry.h"
#include "app/services/auth_service.h"
#include "app/services/local_store.h"
#include "app/services/remote_engine.h"
#include "app/session/session_scene.h"
#include "app/session/session_services.h"
#include "app/session/viewer_session.h"
#include "engine/quorvane_engine_plugin.h"
#include "support/agent/running_agent.h"
#include "support/desktop/desktop.h"
#include "support/desktop/recording_window.h"
#include "support/eventually.h"
#include "support/service/running_service.h"
#include "support/temp_folder.h"

Q_IMPORT_QML_PLUGIN(Quorvane_DesignPlugin)
Q_IMPORT_QML_PLUGIN(Quorvane_BridgePlugin)
Q_IMPORT_QML_PLUGIN(Quorvane_SessionPlugin)

namespace quorvane::test {
namespace {

using app::ViewerSession;

constexpr int kDesktopWidth = 1280;
constexpr int kDesktopHeight = 720;
constexpr uint32_t kTeal = 0x20a090;

/// Channels that outlive the test, for the process's engine facade once the engine is gone: the
/// corner panel's service listens for the life of the process.
struct IdleChannels final : app::MethodChannel, app::EventChannel {
  void invokeMethod(const QString&, const QVariant&, Answer answer) override {
    answer(app::MethodAnswer::notImplemented());
  }
  void listen(Sink) override {}
  void cancel() override {}
};

// The screen in the app's window, over the real engine, connected through the real account
// service to the real host agent on an X server of its own.
class LiveViewer : public testing::Test {
 protected:
  void SetUp() override {
    qputenv("QUORVANE_UNDER_TEST", "1");
    qputenv("QUORVANE_SERVICE_URL", QByteArray::fromStdString(service.url()));
    ASSERT_TRUE(eventually([&] { return service.isOnline(owner, RunningAgent::kDeviceId); }));
    plugin = std::make_unique<engine::QuorvaneEnginePlugin>(qml, window, textures, files.path());
    app::RemoteEngine::install(plugin->methods(), plugin->events());
    app::TextureRegistry::setInstance(&textures);
    store = std::make_unique<app::LocalStore>(app::RemoteEngine());
    store->setAuthSession(QString::fromStdString(guest), QStringLiteral("13900000000"), {});
    auth = std::make_unique<app::AuthService>(
        *store, app::AuthOptions{.address = app::ServiceAddress::at(QString::fromStdString(service.url()))});
    auth->init();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !auth->token().isEmpty(); }, 10'000));
    app::SessionServices::install({.store = store.get(), .auth = auth.get()});
    QDir().mkpath(QStringLiteral(QUORVANE_SCREENSHOTS));
  }

  void TearDown() override {
    if (HasFailure()) std::cout << agent.process().output() << '\n';
    root.reset();
    QTest::qWait(100);
    app::SessionServices::install({});
    app::TextureRegistry::setInstance(nullptr);
    static IdleChannels idle;
    app::RemoteEngine::install(idle, idle);
  }

  void open(QSize size) {
    root = showScene(qml, window, R"(
import QtQuick
import Quorvane.Session
ViewerScreen {
    objectName: "screen"
    deviceId: "123 456 789"
    password: "open=sesame"
    displayName: "测试主机"
    autoConnect: true
}
)",
                     size);
    session = sessionOf(root.get());
    ASSERT_NE(session, nullptr);
  }

  /// The window's colour at a point, as 0xRRGGBB.
  uint32_t shownAt(QPoint at) { return window.grabWindow().pixel(at) & 0xffffff; }

  Desktop desktop{kDesktopWidth, kDesktopHeight};
  RunningService service;
  const std::string owner = service.signUp();
  const std::string guest = service.signUp("13900000000");
  RunningAgent agent{{.signalingUrl = service.signalingUrl(), .authToken = owner}};
  TempFolder files;
  QQmlEngine qml;
  QQuickWindow window;
  app::TextureRegistry textures;
  std::unique_ptr<engine::QuorvaneEnginePlugin> plugin;
  std::unique_ptr<app::LocalStore> store;
  std::unique_ptr<app::AuthService> auth;
  std::unique_ptr<QQuickItem> root;
  ViewerSession* session = nullptr;
};

TEST_F(LiveViewer, PictureAppearsTheVeilLiftsAndAClickLandsOnThePixel) {
  desktop.paint(kTeal);
  RecordingWindow recorder(desktop);
  open({1180, 760});
  ASSERT_TRUE(QTest::qWaitFor([&] { return session->live() && !session->veilPresent(); }, 60'000))
      << session->statusLine().toStdString();
  // Fitted: 1180 x 663.75 centred, so the window's (590, 380) is the remote (640, 360).
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        const uint32_t shown = shownAt({590, 380});
        const auto near = [](uint32_t a, uint32_t b, int shift) {
          return std::abs(int((a >> shift) & 0xff) - int((b >> shift) & 0xff)) < 24;
        };
        return near(shown, kTeal, 16) && near(shown, kTeal, 8) && near(shown, kTeal, 0);
      },
      20'000));
  window.grabWindow().save(QStringLiteral(QUORVANE_SCREENSHOTS "/live-real-host-1180x760.png"));

  QTest::mouseClick(&window, Qt::LeftButton, {}, QPoint(295, 380));
  ASSERT_TRUE(recorder.waitFor("release 1"));
  // The last move before the press, within the host's rounding of a pixel.
  const std::vector<std::string> events = recorder.events();
  const auto press = std::find(events.begin(), events.end(), "press 1");
  ASSERT_NE(press, events.end());
  const auto move = std::find_if(std::make_reverse_iterator(press), events.rend(),
                                 [](const std::string& event) { return event.starts_with("move "); });
  ASSERT_NE(move, events.rend());
  int x = -1;
  int y = -1;
  ASSERT_EQ(std::sscanf(move->c_str(), "move %d,%d", &x, &y), 2);
  EXPECT_NEAR(x, 320, 1);
  EXPECT_NEAR(y, 360, 1);
}

}  // namespace
}  // namespace quorvane::test
