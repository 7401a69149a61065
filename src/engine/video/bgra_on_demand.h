#pragma once

#include <memory>
#include <mutex>

#include "platform/video_decompression.h"

namespace quorvane::engine {

/// BGRA of a 4:2:0 picture for whoever asks for an image rather than planes: converted on the first
/// request, with the BT.709 matrix and the picture's range, and kept for the requests that follow
/// until another picture is asked for. Any thread; one conversion runs at a time.
class BgraOnDemand {
 public:
  /// `picture` itself when it is BGRA already; null for no picture, or one that cannot be converted.
  [[nodiscard]] platform::ImageRef of(const platform::ImageRef& picture);

 private:
  /// Enough for the one kept and the one being written, while the previous is still being shown.
  static constexpr int kPooledPictures = 3;

  std::mutex mutex_;
  std::weak_ptr<const platform::DecodedImage> source_;  ///< Compared by owner: never a stale match.
  platform::ImageRef converted_;
  std::unique_ptr<platform::BgraPool> pool_;
};

}  // namespace quorvane::engine
