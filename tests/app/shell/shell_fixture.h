#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QTest>
#include <QWindow>
#include <memory>

#include "app/services/auth_service.h"
#include "app/services/engine_double/engine_double.h"
#include "app/services/local_store.h"
#include "app/services/remote_engine.h"
#include "app/shell/shell_services.h"
#include "support/qt/key_typing.h"
#include "support/service/running_service.h"
#include "support/temp_folder.h"

namespace quorvane::test {

inline QString qt(const std::string& text) {
  return QString::fromStdString(text);
}

/// Waits on the event loop for the pending work, giving its failure's text (none on success).
template <typename T>
std::optional<QString> settle(app::Pending<T> pending) {
  EXPECT_TRUE(QTest::qWaitFor([&] { return pending.isFinished(); }, 30'000));
  try {
    pending.waitForFinished();
  } catch (const std::exception& error) {
    return QString::fromUtf8(error.what());
  }
  return std::nullopt;
}

/// A real account service, and the app's store and account client over it, installed for the
/// screens.
class ShellTest : public testing::Test {
 protected:
  static constexpr app::HttpLimits kQuick{.connect = std::chrono::milliseconds(3000),
                                          .response = std::chrono::milliseconds(3000)};

  void SetUp() override {
    qputenv("QUORVANE_UNDER_TEST", "1");
    engine.filesDir = QString::fromStdString(files.path().string());
    app::RemoteEngine::install(engine, engine);
    reopen();
    // Tests run side by side, each maybe with a host agent: each process gets a port of its own.
    store->updateHostSettings({.hostUdpPort = 30000 + static_cast<int>(getpid() % 20000)});
  }

  void TearDown() override {
    app::ShellServices::install({});
    // The engine channels outlive the test's double; hand them one that lives as long.
    static EngineDouble idle;
    app::RemoteEngine::install(idle, idle);
  }

  /// A fresh store and client over the same files, as after a restart.
  void reopen() {
    auth.reset();
    store = std::make_unique<app::LocalStore>(app::RemoteEngine());
    settle(store->init());
    auth = std::make_unique<app::AuthService>(
        *store, app::AuthOptions{.address = app::ServiceAddress::at(qt(service.url())),
                                 .limits = kQuick,
                                 .openUrl = [](const QUrl&) { return true; }});
    settle(auth->init());
    app::ShellServices::install({.store = store.get(), .auth = auth.get(), .serviceUrl = qt(service.url())});
  }

  /// Lists the account's devices as they are now. A refresh asked for while one runs is skipped, and
  /// the one that runs, such as the client's own after signing in, may have asked before a device
  /// came online.
  void listDevicesNow() {
    ASSERT_TRUE(QTest::qWaitFor([&] { return !auth->devicesLoading(); }, 30'000));
    EXPECT_EQ(settle(auth->refreshAccountDevices()), std::nullopt);
  }

  RunningService service;
  TempFolder files;
  EngineDouble engine;
  std::unique_ptr<app::LocalStore> store;
  std::unique_ptr<app::AuthService> auth;
};

}  // namespace quorvane::test
