#pragma once

class QQuickWindow;
class QWindow;

namespace quorvane::engine::desktop {

/// The app's one window keeps the desktop's own frame and buttons: titled "Quorvane", 1180 x 760,
/// no smaller than 900 x 620, centred on its screen. Closing it quits the app, unless its content keeps
/// it open. Main thread.
void setUpMainWindow(QQuickWindow& window);

/// A window whose content has nothing to show sets this dynamic property to true: coming back from
/// the tray leaves it out of sight.
inline constexpr const char* kNothingToShow = "quorvaneNothingToShow";

/// Every window of the app out of sight.
void hideAllWindows();
/// Every window of the app that has something to show back, unminimised and in front; `mainWindow`
/// too, which its content may have hidden (into the tray).
void restoreAllWindows(QWindow* mainWindow = nullptr);

}  // namespace quorvane::engine::desktop
