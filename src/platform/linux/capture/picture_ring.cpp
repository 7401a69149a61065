#include "platform/linux/capture/picture_ring.h"

#include <utility>

namespace quorvane::platform {

PictureRing::PictureRing(Size size, PixelFormat format) : size_(size), format_(format) {}

PictureRing::~PictureRing() = default;

void PictureRing::noteChanged(std::span<const Rect> parts) {
  // A picture held through many frames gathers their changes; past this many, it reads one that
  // holds them all.
  constexpr size_t kMostParts = 64;
  for (const std::unique_ptr<Slot>& slot : shared_->slots) {
    if (!slot || slot->wholeIsStale) continue;
    if (parts.empty()) {
      slot->wholeIsStale = true;
      slot->stale.clear();
      continue;
    }
    slot->stale.insert(slot->stale.end(), parts.begin(), parts.end());
    if (slot->stale.size() > kMostParts) {
      Rect all = slot->stale.front();
      for (const Rect& part : slot->stale) all = enclosing(all, part);
      slot->stale = {all};
    }
  }
}

PictureRing::Slot* PictureRing::freeSlot() {
  if (newest_ && newest_->holders == 0) return newest_;
  Slot* best = nullptr;
  for (std::unique_ptr<Slot>& slot : shared_->slots) {
    if (!slot) {
      if (best) return best;
      slot = std::make_unique<Slot>(Slot{.picture = Picture(size_, format_)});
      return slot.get();
    }
    if (slot->holders == 0 && (!best || best->wholeIsStale)) best = slot.get();
  }
  return best;
}

std::optional<PictureRing::Spare> PictureRing::takeSpare(const std::stop_token& stop) {
  Slot* slot = nullptr;
  {
    std::unique_lock lock(shared_->mutex);
    if (!shared_->returned.wait(lock, stop, [&] { return (slot = freeSlot()) != nullptr; }))
      return std::nullopt;
  }
  newest_ = slot;
  std::optional<std::vector<Rect>> stale;
  if (!std::exchange(slot->wholeIsStale, false)) {
    // Parts that overlap much are converted once, as one.
    stale = coalesce(std::exchange(slot->stale, {}), size_, 0);
    int64_t pixels = 0;
    for (const Rect& part : *stale) pixels += part.pixels();
    // Beyond half the picture, converting it all in bands is quicker.
    if (pixels * 2 >= int64_t{size_.width} * size_.height) stale.reset();
  }
  slot->stale.clear();
  return Spare{slot->picture, std::move(stale)};
}

SharedPicture PictureRing::lendNewest() {
  Slot* slot = newest_;
  {
    const std::lock_guard lock(shared_->mutex);
    ++slot->holders;
  }
  return {&slot->picture, [shared = shared_, slot](const Picture*) {
            {
              const std::lock_guard lock(shared->mutex);
              --slot->holders;
            }
            shared->returned.notify_all();
          }};
}

}  // namespace quorvane::platform
