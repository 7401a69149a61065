#include <QtQml/qqmlextensionplugin.h>
#include <gtest/gtest.h>

#include <QDir>
#include <QQuickItem>
#include <QTest>
#include <functional>
#include <iostream>
#include <memory>

#include "app/bridge/event_channel.h"
#include "app/bridge/method_channel.h"
#include "app/bridge/texture_registry.h"
#include "app/services/auth_service.h"
#include "app/services/local_store.h"
#include "app/services/remote_engine.h"
#include "app/session/scene_input.h"
#include "app/session/session_scene.h"
#include "app/session/session_services.h"
#include "app/session/viewer_session.h"
#include "engine/quorvane_engine_plugin.h"
#include "support/agent/moving_picture.h"
#include "support/agent/running_agent.h"
#include "support/desktop/desktop.h"
#include "support/eventually.h"
#include "support/service/running_service.h"
#include "support/temp_folder.h"

namespace quorvane::test {
namespace {

using app::ViewerSession;

/// Keeps the process's engine facade answering once the engine is gone.
struct NoEngine final : app::MethodChannel, app::EventChannel {
  void invokeMethod(const QString&, const QVariant&, Answer answer) override {
    answer(app::MethodAnswer::notImplemented());
  }
  void listen(Sink) override {}
  void cancel() override {}
};

// The control drawer over a session of the real engine with the real host agent, on Xorg's dummy
// driver so that the agent can make a virtual display: each drawer change must reach the stream.
class LiveDrawer : public testing::Test {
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
    static NoEngine none;
    app::RemoteEngine::install(none, none);
  }

  void open(QSize size) {
    root = showScene(qml, window, R"(
import QtQuick
import Quorvane.Bridge
import Quorvane.Session
Item {
    id: screen
    objectName: "screen"
    readonly property ViewerSession session: viewer
    ViewerSession {
        id: viewer
        deviceId: "123 456 789"
        password: "open=sesame"
        displayName: "测试主机"
        autoConnect: true
        reducedMotion: true
        Component.onCompleted: start()
    }
    ExternalTextureItem { id: video; anchors.fill: parent; textureId: viewer.textureId }
    ControlDrawerHost { id: drawers; session: viewer; area: screen; backdrop: video }
    function openControlDrawer() { return drawers.open() }
}
)",
                     size);
    session = sessionOf(root.get());
    ASSERT_NE(session, nullptr);
  }

  /// Keeps the remote picture moving, so that each frame has more in it than a tight rate carries.
  bool movingUntil(const std::function<bool()>& done, int timeoutMs) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < timeoutMs) {
      picture.advance(60);
      QTest::qWait(30);
      if (done()) return true;
    }
    return false;
  }

  /// The mean of the statistics' figure over a second of moving picture.
  double meanOver(const std::function<double(const app::StreamStats&)>& figure) {
    double sum = 0;
    int count = 0;
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 2000) {
      picture.advance(60);
      QTest::qWait(30);
      if (clock.elapsed() < 1000) continue;
      sum += figure(session->stats());
      ++count;
    }
    return count > 0 ? sum / count : 0;
  }

  void openDrawer() {
    QMetaObject::invokeMethod(root.get(), "openControlDrawer");
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return findShown(window.contentItem(), "controlDrawer") != nullptr; }, 2000));
    QTest::qWait(100);
  }

  void click(const QString& name) {
    QQuickItem* target = findShown(window.contentItem(), name);
    ASSERT_NE(target, nullptr) << name.toStdString();
    clickCentre(window, target);
  }

  [[nodiscard]] bool agentSays(const std::string& text) {
    return agent.process().output().find(text) != std::string::npos;
  }

  Desktop desktop{1280, 720, Desktop::Outputs::WithSpares};
  MovingPicture picture{desktop, 1280, 720};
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

TEST_F(LiveDrawer, ADrawerChangeChangesTheStreamsCodecRateAndSize) {
  store->setStreamConfig(app::StreamConfig{}.copyWith({.fps = 60, .codec = app::VideoCodecOption::H264}));
  open({1180, 760});
  ASSERT_TRUE(movingUntil([&] { return session->live() && session->stats().codecName == "H.264"; }, 60'000))
      << session->statusLine().toStdString();
  const double fps60 = meanOver([](const app::StreamStats& stats) { return stats.fps; });
  std::cout << "at 60 Hz: " << fps60 << " fps\n";

  // The frame rate.
  openDrawer();
  click("fps30");
  EXPECT_EQ(store->streamConfig().fps, 30);
  ASSERT_TRUE(movingUntil([&] { return agentSays("@30Hz"); }, 20'000));
  const double fps30 = meanOver([](const app::StreamStats& stats) { return stats.fps; });
  std::cout << "at 30 Hz: " << fps30 << " fps\n";
  EXPECT_LE(fps30, 33);
  EXPECT_GE(fps30, 15);

  // The bitrate step: the tightest step carries far less of the same moving picture.
  click("step2");
  const double original = meanOver([](const app::StreamStats& stats) { return stats.bitrateMbps; });
  click("step0");
  movingUntil([] { return false; }, 1500);
  const double standard = meanOver([](const app::StreamStats& stats) { return stats.bitrateMbps; });
  std::cout << "30 Mbps step: " << original << " Mbit/s, 4 Mbps step: " << standard << " Mbit/s\n";
  EXPECT_LE(standard, 5.5);
  EXPECT_GT(original, standard * 1.5);

  // The codec.
  click("codec2");
  ASSERT_TRUE(movingUntil([&] { return session->stats().codecName == "H.265"; }, 20'000))
      << session->stats().codecName.toStdString();
  EXPECT_EQ(store->streamConfig().codec, app::VideoCodecOption::H265);
  window.grabWindow().save(QStringLiteral(QUORVANE_SCREENSHOTS "/live-drawer-quality-1180x760.png"));

  // The size: on the virtual display, the window's own size.
  click("drawerTabButton1");
  click("screenOff3");
  ASSERT_TRUE(movingUntil([&] { return session->stats().virtualDisplayActive; }, 20'000));
  const QSize before(session->stats().videoWidth, session->stats().videoHeight);
  EXPECT_EQ(before, QSize(1920, 1080));
  click("drawerClose");
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return findShown(window.contentItem(), "controlDrawer") == nullptr; }, 2000));
  openDrawer();  // a fresh opening sees the virtual display in the statistics
  click("drawerTabButton1");
  click("sizeLocal");
  EXPECT_EQ(QSize(store->streamConfig().width, store->streamConfig().height), QSize(1180, 760));
  ASSERT_TRUE(movingUntil(
      [&] { return QSize(session->stats().videoWidth, session->stats().videoHeight) == QSize(1180, 760); },
      20'000))
      << session->stats().videoWidth << "x" << session->stats().videoHeight;
  EXPECT_TRUE(agentSays("H.265 1180x760@30Hz"));
  movingUntil([] { return false; }, 500);
  window.grabWindow().save(QStringLiteral(QUORVANE_SCREENSHOTS "/live-drawer-display-1180x760.png"));
}

}  // namespace
}  // namespace quorvane::test
