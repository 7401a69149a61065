#include "platform/linux/codec/x265_tables.h"

#include <dlfcn.h>

namespace quorvane::platform {

std::mutex X265Tables::mutex_;
int X265Tables::holders_ = 0;

X265Tables::X265Tables() {
  const std::lock_guard lock(mutex_);
  ++holders_;
}

X265Tables::~X265Tables() {
  const std::lock_guard lock(mutex_);
  if (--holders_ > 0) return;
  // libavcodec loads x265 and offers no way to its cleanup, so it is looked up where it is loaded.
  using Cleanup = void (*)();
  if (const auto cleanup = reinterpret_cast<Cleanup>(dlsym(RTLD_DEFAULT, "x265_cleanup"))) cleanup();
}

}  // namespace quorvane::platform
