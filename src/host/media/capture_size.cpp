#include "host/media/capture_size.h"

namespace quorvane::host {

using platform::Size;

Size cappedBounds(const CaptureRequest& request, Size backing) {
  constexpr Size k4k{3840, 2160};
  constexpr Size kWanCap{2560, 1440};
  const bool beyond4k = backing.width > k4k.width || backing.height > k4k.height;
  if (!beyond4k || request.allowNativeUltraRes) return {request.width, request.height};
  const Size cap = request.isLan ? k4k : kWanCap;
  return {std::min(request.width, cap.width), std::min(request.height, cap.height)};
}

Size fitCapture(Size bounds, Size backing) {
  constexpr Size kSmallest{640, 360};
  // In whole numbers, since a rounded ratio can land just short of the bound and cost two pixels.
  const int64_t width = std::max(backing.width, 1);
  const int64_t height = std::max(backing.height, 1);
  const int64_t fittedWidth = std::min({width, int64_t{bounds.width}, width * bounds.height / height});
  const int64_t fittedHeight = std::min({height, int64_t{bounds.height}, height * bounds.width / width});
  return {std::max(static_cast<int>(fittedWidth) & ~1, kSmallest.width),
          std::max(static_cast<int>(fittedHeight) & ~1, kSmallest.height)};
}

}  // namespace quorvane::host
