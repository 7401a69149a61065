#pragma once

#include <mutex>

namespace quorvane::platform {

/// x265 builds a table of motion costs for each quantiser that it meets, shares them between its
/// encoders, and keeps them until it is told to let go, which libavcodec never does: every session
/// would otherwise leave a few more behind, a quarter of a megabyte each. One is held from before an
/// x265 encoder opens until after it has closed, so that the tables go when the last one has.
/// Any thread.
class X265Tables {
 public:
  X265Tables();
  ~X265Tables();
  X265Tables(const X265Tables&) = delete;
  X265Tables& operator=(const X265Tables&) = delete;

 private:
  static std::mutex mutex_;
  static int holders_;
};

}  // namespace quorvane::platform
