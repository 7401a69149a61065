#pragma once

namespace quorvane::test {

/// Whether this build runs under a sanitizer, which makes everything many times slower.
[[nodiscard]] constexpr bool underSanitizer() {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  return true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
  return true;
#endif
#endif
  return false;
}

}  // namespace quorvane::test
