#pragma once

#include <gtest/gtest.h>

#include <QDir>
#include <QStringList>
#include <QTest>
#include <iostream>
#include <memory>

#include "app/bridge/event_channel.h"
#include "app/bridge/method_channel.h"
#include "app/bridge/texture_registry.h"
#include "app/services/remote_engine.h"
#include "app/session/session_scene.h"
#include "app/session/session_services.h"
#include "app/session/signed_in_services.h"
#include "app/session/viewer_session.h"
#include "engine/quorvane_engine_plugin.h"
#include "support/agent/running_agent.h"
#include "support/desktop/desktop.h"
#include "support/desktop/recording_window.h"
#include "support/eventually.h"
#include "support/service/running_service.h"
#include "support/temp_folder.h"

namespace quorvane::test {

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

/// The engine's method channel, noting the name of every call on its way through.
struct NotedMethods final : app::MethodChannel {
  explicit NotedMethods(app::MethodChannel& engine) : engine(engine) {}
  void invokeMethod(const QString& method, const QVariant& arguments, Answer answer) override {
    calls.append(method);
    engine.invokeMethod(method, arguments, std::move(answer));
  }
  app::MethodChannel& engine;
  QStringList calls;
};

// The screen in the app's window, over the real engine, connected through the real account
// service to the real host agent on an X server of its own.
class LiveViewer : public testing::Test {
 protected:
  LiveViewer() = default;
  explicit LiveViewer(Desktop::Outputs outputs) : desktop{kDesktopWidth, kDesktopHeight, outputs} {}

  void SetUp() override {
    qputenv("QUORVANE_UNDER_TEST", "1");
    qputenv("QUORVANE_SERVICE_URL", QByteArray::fromStdString(service.url()));
    ASSERT_TRUE(eventually([&] { return service.isOnline(owner, RunningAgent::kDeviceId); }));
    plugin = std::make_unique<engine::QuorvaneEnginePlugin>(qml, window, textures, files.path());
    methods = std::make_unique<NotedMethods>(plugin->methods());
    app::RemoteEngine::install(*methods, plugin->events());
    app::TextureRegistry::setInstance(&textures);
    ASSERT_NO_FATAL_FAILURE(signedIn.signIn(service.url(), guest, QStringLiteral("13900000000")));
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

  /// The screen, with a local text field beside it that can take the focus.
  void open(QSize size, const QString& password = QString::fromLatin1(RunningAgent::kPassword)) {
    root = showScene(qml, window,
                     QStringLiteral(R"(
import QtQuick
import Quorvane.Session
Item {
    ViewerScreen {
        objectName: "screen"
        anchors.fill: parent
        deviceId: "123 456 789"
        password: "%1"
        displayName: "测试主机"
        autoConnect: true
    }
    TextInput { objectName: "localPanel"; width: 1; height: 1 }
}
)")
                         .arg(password)
                         .toUtf8(),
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
  std::unique_ptr<NotedMethods> methods;
  SignedInServices signedIn;
  std::unique_ptr<QQuickItem> root;
  ViewerSession* session = nullptr;
};

}  // namespace quorvane::test
