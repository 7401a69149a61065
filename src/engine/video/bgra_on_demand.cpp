/*
 * Hands out BGRA pictures, caching one result matched by the owner of its source and drawing
 * buffers from a pool of the picture's size.
 */
#include "engine/video/bgra_on_demand.h"

namespace quorvane::engine {

platform::ImageRef BgraOnDemand::of(const platform::ImageRef& picture) {
  if (!picture || picture->layout == platform::ImageLayout::Bgra) return picture;
  const std::lock_guard lock(mutex_);
  const bool same = !source_.owner_before(picture) && !picture.owner_before(source_);
  if (same && converted_) return converted_;
  if (!pool_ || pool_->size() != picture->size)
    pool_ = std::make_unique<platform::BgraPool>(picture->size, kPooledPictures);
  // Dropped before the conversion, so the cache does not hold the old buffer while a new one is
  // written.
  converted_ = nullptr;
  platform::ImageRef converted = platform::convertToBgraInBands(*picture, *pool_);
  if (!converted) return nullptr;
  source_ = picture;
  converted_ = converted;
  return converted;
}

}  // namespace quorvane::engine
