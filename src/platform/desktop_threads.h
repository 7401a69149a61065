#pragma once

namespace quorvane::platform {

/// Makes the X library safe for a program that talks to the X server from several threads, each on a
/// connection of its own. Call it first in main, before anything opens a display.
void prepareDesktopForThreads();

}  // namespace quorvane::platform
