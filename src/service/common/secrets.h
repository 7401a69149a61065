#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace quorvane::service {

/// `byteCount` random bytes in hexadecimal.
[[nodiscard]] std::string randomToken(size_t byteCount);
[[nodiscard]] uint32_t randomNumber();

/// What is stored in place of a random token. Such a token cannot be guessed, so a fast hash will do.
[[nodiscard]] std::string tokenHash(std::string_view token);
/// Takes the same time wherever the two differ.
[[nodiscard]] bool sameSecret(std::string_view a, std::string_view b);

/// "scrypt$salt$hash", with a new salt.
[[nodiscard]] std::string hashPassword(std::string_view password);
/// Does all the work even when `stored` is empty, so an unknown account answers no sooner.
[[nodiscard]] bool passwordMatches(std::string_view password, std::string_view stored);

}  // namespace quorvane::service
