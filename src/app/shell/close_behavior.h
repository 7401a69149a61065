#pragma once

#include <QString>

namespace quorvane::app {

/// What closing the main window does.
enum class WindowClose {
  Ask,         ///< Ask each time, then one of the others.
  KeepInTray,  ///< Hide the window; the tray icon brings it back; the host agent keeps running.
  Minimise,    ///< Where there is no tray: minimise the window; the host agent keeps running.
  Quit,        ///< Stop the host agent and the live session, then quit.
};

/// The stored close behaviour ("ask", "tray" or "exit"; anything else reads as "ask") on a desktop
/// with or without a system tray.
[[nodiscard]] WindowClose windowCloseFor(const QString& behavior, bool trayAvailable);

/// "ask", "tray", "minimise" or "exit".
[[nodiscard]] QString windowCloseName(WindowClose close);

}  // namespace quorvane::app
