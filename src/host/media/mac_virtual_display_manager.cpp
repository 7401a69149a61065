#include "host/media/mac_virtual_display_manager.h"

#include "base/text.h"

namespace quorvane::host {
namespace {

using platform::DisplayId;
using platform::DisplayMode;

constexpr std::string_view kTag = "VirtualDisplay";
/// Every display is made with room to grow to this size in place.
constexpr platform::Size kRoomToGrow{2560, 1600};

DisplayMode normalized(int width, int height, int fps) {
  return {{std::clamp(width & ~1, 640, 3840), std::clamp(height & ~1, 360, 2160)}, std::clamp(fps, 30, 120)};
}

std::string describe(DisplayMode mode) {
  return concat(mode.size.width, "x", mode.size.height, "@", mode.fps, "Hz");
}

}  // namespace

MacVirtualDisplayManager::MacVirtualDisplayManager(std::unique_ptr<platform::VirtualDisplayDriver> driver,
                                                   LogSink log)
    : driver_(std::move(driver)), log_(std::move(log)) {}

bool MacVirtualDisplayManager::isSupported() {
  const std::lock_guard lock(mutex_);
  return currentDisplay_ || driver_->canCreate();
}

std::optional<DisplayId> MacVirtualDisplayManager::ensureDisplay(int width, int height, int fps) {
  const DisplayMode mode = normalized(width, height, fps);
  const std::lock_guard lock(mutex_);
  if (currentDisplay_) {
    const DisplayId id = currentDisplay_->id();
    if (mode == activeMode_) return id;
    if (mode.size.width <= maxSize_.width && mode.size.height <= maxSize_.height &&
        currentDisplay_->apply(mode)) {
      activeMode_ = mode;
      log_(kTag, concat("Reconfigured XRandR virtual display id=", id, " -> ", describe(mode)));
      return id;
    }
    currentDisplay_.reset();
  }
  return create(mode);
}

std::optional<DisplayId> MacVirtualDisplayManager::create(DisplayMode mode) {
  if (!driver_->canCreate()) {
    log_(kTag, "XRandR virtual display unavailable: the X server has no spare output");
    return std::nullopt;
  }
  currentDisplay_ = driver_->create(mode);
  if (!currentDisplay_) {
    log_(kTag, "XRandR virtual display mode setup failed");
    return std::nullopt;
  }
  activeMode_ = mode;
  maxSize_ = {std::max(mode.size.width, kRoomToGrow.width), std::max(mode.size.height, kRoomToGrow.height)};
  log_(kTag, concat("Created XRandR virtual display id=", currentDisplay_->id(), " (", describe(mode),
                    ", max=", maxSize_.width, "x", maxSize_.height, ")"));
  return currentDisplay_->id();
}

void MacVirtualDisplayManager::destroy() {
  const std::lock_guard lock(mutex_);
  if (!currentDisplay_) return;
  const DisplayId id = currentDisplay_->id();
  currentDisplay_.reset();
  log_(kTag, concat("Destroyed XRandR virtual display id=", id, " -> physical display topology restored"));
}

}  // namespace quorvane::host
