#pragma once

#include <QString>

namespace quorvane::app {

class AuthService;
class HostManager;
class LocalStore;

/// The app-wide services that the screens of this module read and change. The start-up code
/// installs them once, before the first screen is made; they outlive every screen. Main thread.
struct ShellServices {
  LocalStore* store = nullptr;
  AuthService* auth = nullptr;
  HostManager* hostManager = nullptr;  ///< May stay empty where no host agent runs.
  QString serviceUrl;                  ///< The account service's base address, for the captcha.
  QString caFile;

  static void install(const ShellServices& services);
  /// What `install` was given last; empty before.
  [[nodiscard]] static const ShellServices& current();
};

}  // namespace quorvane::app
