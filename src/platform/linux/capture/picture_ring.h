#pragma once

#include <array>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <vector>

#include "platform/linux/capture/rgb_image.h"
#include "platform/picture.h"

namespace quorvane::platform {

/// The pictures that one capture lends to its consumer, all of one size. A consumer that encodes on a
/// thread of its own holds the picture it encodes and the one that waits, while the capture fills a
/// third, so three are the most there ever are. Each knows what changed on the display since it last
/// held a picture, so that only that is converted again. The capture thread calls it; holders let
/// pictures go on any thread.
class PictureRing {
 public:
  static constexpr size_t kMostPictures = 3;

  PictureRing(Size size, PixelFormat format);
  PictureRing(const PictureRing&) = delete;
  PictureRing& operator=(const PictureRing&) = delete;
  ~PictureRing();

  /// What the next picture changes: `parts`, with even corners, or all of it when `parts` is empty.
  void noteChanged(std::span<const Rect> parts);

  /// A picture that no one holds, to be brought up to date and then lent as the newest.
  struct Spare {
    Picture& picture;
    /// What differs from the newest picture, once its changes are in; nothing when all of it may.
    std::optional<std::vector<Rect>> stale;
  };
  /// Waits while all are lent. Nothing when `stop` comes first.
  [[nodiscard]] std::optional<Spare> takeSpare(const std::stop_token& stop);

  /// The newest picture, the spare last taken. There must be one.
  [[nodiscard]] SharedPicture lendNewest();

 private:
  struct Slot {
    Picture picture;
    int holders = 0;
    std::vector<Rect> stale;
    bool wholeIsStale = true;
  };
  /// Outlives the ring while a holder has a picture from it.
  struct Shared {
    std::mutex mutex;
    std::condition_variable_any returned;
    std::array<std::unique_ptr<Slot>, kMostPictures> slots;
  };

  [[nodiscard]] Slot* freeSlot();

  Size size_;
  PixelFormat format_;
  std::shared_ptr<Shared> shared_ = std::make_shared<Shared>();
  Slot* newest_ = nullptr;
};

}  // namespace quorvane::platform
