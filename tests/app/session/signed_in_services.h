#pragma once

#include <gtest/gtest.h>

#include <QTest>
#include <memory>
#include <string>

#include "app/services/auth_service.h"
#include "app/services/local_store.h"
#include "app/services/remote_engine.h"
#include "app/session/session_services.h"

namespace quorvane::test {

/// The app's store and account client, signed in to a real account service with an account's token,
/// and installed for the session screens. The fixture that holds them installs nothing again before
/// its screens have gone.
struct SignedInServices {
  void signIn(const std::string& serviceUrl, const std::string& token, const QString& phone) {
    store = std::make_unique<app::LocalStore>(app::RemoteEngine());
    store->setAuthSession(QString::fromStdString(token), phone, {});
    auth = std::make_unique<app::AuthService>(
        *store, app::AuthOptions{.address = app::ServiceAddress::at(QString::fromStdString(serviceUrl))});
    auth->init();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !auth->token().isEmpty(); }, 10'000));
    app::SessionServices::install({.store = store.get(), .auth = auth.get()});
  }

  std::unique_ptr<app::LocalStore> store;
  std::unique_ptr<app::AuthService> auth;
};

}  // namespace quorvane::test
