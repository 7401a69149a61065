#pragma once

#include <string_view>

namespace quorvane::service {

/// The forms in which the app asks for what a user types, held to here as well, so that nothing else is
/// stored and shown to others. Each throws a Refusal with the app's own text.

/// As the sign-in screen sends it: at least 7 characters, no blank, hyphen or control character.
void requirePhone(std::string_view phone);
/// 1 to 24 characters, none of which controls the terminal or the direction of text.
void requireNickname(std::string_view nickname);
/// Nine digits.
void requireDeviceCode(std::string_view deviceId);

}  // namespace quorvane::service
