#pragma once

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTest>
#include <memory>
#include <random>

#include "app/services/account/await.h"
#include "app/services/corner_hud_service.h"
#include "app/services/engine_double/engine_double.h"
#include "app/services/live_file_transfer_controller.h"
#include "support/file_peer/file_peer.h"
#include "support/temp_folder.h"

namespace quorvane::test {

inline QString qtPath(const std::filesystem::path& path) {
  return QString::fromStdString(path.string());
}

inline std::string randomContent(size_t size, unsigned seed) {
  std::minstd_rand random(seed);
  std::string content(size, '\0');
  for (char& byte : content) byte = static_cast<char>(random());
  return content;
}

/// A real account service with a remote computer on it that serves `disk`, and a session's file
/// controller for that computer. The app's downloads go to `home`/Downloads.
class TransferTest : public testing::Test {
 protected:
  static constexpr const char* kDeviceId = "555666777";
  static constexpr const char* kDevicePassword = "peer-pass";

  void SetUp() override {
    engine.filesDir = qtPath(appFiles.path());
    app::RemoteEngine::install(engine, engine);
    qputenv("HOME", home.path().c_str());
    cards = std::make_unique<app::CornerHudService>(app::RemoteEngine());
  }

  std::unique_ptr<app::LiveFileTransferController> controllerFor(const std::string& token,
                                                                 const QString& deviceId,
                                                                 const QString& password,
                                                                 app::FileRequestLimits limits = {}) {
    return std::make_unique<app::LiveFileTransferController>(
        QString::fromStdString(token), deviceId, app::RemoteEngine(), password,
        app::LiveFileTransferOptions{.signalingUrl = QString::fromStdString(service.signalingUrl()),
                                     .limits = limits,
                                     .cards = cards.get()});
  }

  /// The owner's own session with the peer.
  std::unique_ptr<app::LiveFileTransferController> ownSession(app::FileRequestLimits limits = {}) {
    return controllerFor(owner, kDeviceId, {}, limits);
  }

  static bool settled(const app::LiveFileTransferController& controller) {
    const auto queue = controller.queue();
    return std::ranges::none_of(queue, [](const auto& task) { return task.isActive(); }) &&
           controller.banner().state != app::TransferBannerState::Running;
  }
  static void waitUntilSettled(const app::LiveFileTransferController& controller) {
    ASSERT_TRUE(QTest::qWaitFor([&] { return settled(controller); }, 30'000));
  }

  [[nodiscard]] std::filesystem::path downloads() const { return home.path() / "Downloads"; }
  [[nodiscard]] QList<EngineDouble::Call> cardsShown() const { return engine.callsOf("hudShowOrUpdateCard"); }

  RunningService service;
  std::string owner = service.signUp();
  TempFolder disk;
  TempFolder home;
  TempFolder appFiles;
  EngineDouble engine;
  std::unique_ptr<app::CornerHudService> cards;
  FilePeer peer{
      service,
      {.authToken = owner, .deviceId = kDeviceId, .password = kDevicePassword, .folder = disk.path()}};
};

}  // namespace quorvane::test
