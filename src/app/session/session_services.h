#pragma once

namespace quorvane::app {

class AuthService;
class AutoLogUploader;
class LocalStore;

/// The app-wide services that a live session screen uses: the store for the stream configuration,
/// the account for its token and device list, and the log uploader that runs when a session ends.
/// The start-up code installs them once, before a session screen is made; they outlive it. Any may
/// be left empty, and the screen then does without it. Main thread.
struct SessionServices {
  LocalStore* store = nullptr;
  AuthService* auth = nullptr;
  AutoLogUploader* logUploader = nullptr;

  static void install(const SessionServices& services);
  /// What `install` was given last; empty before.
  [[nodiscard]] static const SessionServices& current();
};

}  // namespace quorvane::app
