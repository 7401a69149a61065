#pragma once

#include <unistd.h>

#include <memory>
#include <utility>

namespace quorvane {

template <auto Release>
struct ReleaseWith {
  void operator()(auto* object) const { Release(object); }
};

/// Owns an object of a C library: `Handle<EVP_PKEY, EVP_PKEY_free>`.
template <typename T, auto Release>
using Handle = std::unique_ptr<T, ReleaseWith<Release>>;

/// Owns a file descriptor.
class UniqueFd {
 public:
  UniqueFd() = default;
  explicit UniqueFd(int fd) : fd_(fd) {}
  UniqueFd(UniqueFd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  UniqueFd& operator=(UniqueFd other) noexcept {
    std::swap(fd_, other.fd_);
    return *this;
  }
  ~UniqueFd() {
    if (fd_ >= 0) ::close(fd_);
  }

  [[nodiscard]] int get() const { return fd_; }
  explicit operator bool() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

}  // namespace quorvane
