#pragma once

#include <gtest/gtest.h>

#include <QTcpServer>
#include <memory>

#include "app/services/auth_service.h"
#include "app/services/captcha_client.h"
#include "app/services/engine_double/engine_double.h"
#include "app/services/local_store.h"
#include "app/services/remote_engine.h"
#include "await.h"
#include "support/service/captcha_solver.h"
#include "support/service/running_service.h"
#include "support/temp_folder.h"

namespace quorvane::test {

inline QString qt(const std::string& text) {
  return QString::fromStdString(text);
}

inline ByteView bytesOf(const QByteArray& data) {
  return {reinterpret_cast<const uint8_t*>(data.constData()), static_cast<size_t>(data.size())};
}

/// An address on which nothing listens.
inline QString unreachableUrl() {
  QTcpServer closed;
  closed.listen(QHostAddress::LocalHost);
  return QStringLiteral("http://127.0.0.1:%1").arg(closed.serverPort());
}

/// A real account service, and an app's store and account client that talk to it.
class AccountTest : public testing::Test {
 protected:
  static constexpr app::HttpLimits kQuick{.connect = std::chrono::milliseconds(1500),
                                          .response = std::chrono::milliseconds(1500)};
  static constexpr const char* kPhone = "13812345678";

  void SetUp() override {
    engine.filesDir = QString::fromStdString(files.path().string());
    app::RemoteEngine::install(engine, engine);
  }

  /// A store over the app files folder, loaded as at start-up.
  std::unique_ptr<app::LocalStore> openStore(app::LocalStore::Clock clock = {}) {
    auto store = std::make_unique<app::LocalStore>(app::RemoteEngine(), std::move(clock));
    await(store->init());
    return store;
  }

  [[nodiscard]] app::AuthOptions optionsFor(const QString& url,
                                            app::HttpLimits limits = app::AuthOptions::kLimits) {
    return {.address = app::ServiceAddress::at(url), .limits = limits, .openUrl = [](const QUrl&) {
              return true;
            }};
  }

  std::unique_ptr<app::AuthService> clientOf(app::LocalStore& store) {
    return std::make_unique<app::AuthService>(store, optionsFor(qt(service.url())));
  }

  /// Solves the service's slider as the captcha dialog does, through the app's captcha client.
  QString passCaptcha() {
    app::AjCaptchaService captcha(qt(service.url()));
    const app::AjCaptchaChallenge challenge = await(captcha.fetchChallenge());
    const int x = findGap(bytesOf(challenge.backgroundImage), bytesOf(challenge.pieceImage));
    return await(captcha.checkAndBuildVerification(challenge, x));
  }

  RunningService service;
  TempFolder files;
  EngineDouble engine;
};

}  // namespace quorvane::test
