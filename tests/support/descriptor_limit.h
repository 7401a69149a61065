#pragma once

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <stdexcept>

namespace quorvane::test {

/// While it lives, this process can open no file or socket beyond those that it has open now.
class NoMoreDescriptors {
 public:
  /// The address and undefined-behaviour checkers open pipes to look at memory, and would report
  /// faults of their own.
  static constexpr bool kWorksHere =
#if defined(__SANITIZE_ADDRESS__)
      false;
#elif defined(__has_feature)
      !__has_feature(address_sanitizer);
#else
      true;
#endif

  NoMoreDescriptors() {
    if (getrlimit(RLIMIT_NOFILE, &saved_) != 0) throw std::runtime_error("no descriptor limit");
    const int lowestFree = fcntl(0, F_DUPFD, 0);
    if (lowestFree < 0) throw std::runtime_error("no spare descriptor");
    close(lowestFree);
    const rlimit none{static_cast<rlim_t>(lowestFree), saved_.rlim_max};
    if (setrlimit(RLIMIT_NOFILE, &none) != 0) throw std::runtime_error("the descriptor limit stays");
  }
  ~NoMoreDescriptors() {
    setrlimit(RLIMIT_NOFILE, &saved_);
  }

  NoMoreDescriptors(const NoMoreDescriptors&) = delete;
  NoMoreDescriptors& operator=(const NoMoreDescriptors&) = delete;

 private:
  rlimit saved_{};
};

}  // namespace quorvane::test
