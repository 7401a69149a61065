#pragma once

#include <optional>
#include <string>

namespace quorvane::platform {

/// Asks the login manager to lock the user's session, without waiting for the lock screen to appear.
/// Nothing on success, else the reason why not. Any thread; blocks for a second at most.
std::optional<std::string> lockScreen();

}  // namespace quorvane::platform
