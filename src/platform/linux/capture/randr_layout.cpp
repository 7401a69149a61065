#include "platform/linux/capture/randr_layout.h"

namespace quorvane::platform {
namespace {

using OutputInfo = Handle<XRROutputInfo, XRRFreeOutputInfo>;
using CrtcInfo = Handle<XRRCrtcInfo, XRRFreeCrtcInfo>;

}  // namespace

RandrLayout::RandrLayout(Display* display) : display_(display) {
  int unused = 0;
  if (XRRQueryExtension(display, &unused, &unused)) {
    resources_.reset(XRRGetScreenResourcesCurrent(display, DefaultRootWindow(display)));
  }
}

std::span<const RROutput> RandrLayout::outputs() const {
  if (!resources_) return {};
  return {resources_->outputs, static_cast<size_t>(resources_->noutput)};
}

std::vector<DisplayInfo> RandrLayout::displays() const {
  if (!resources_) return {};
  std::vector<RROutput> ordered(outputs().begin(), outputs().end());
  const RROutput primary = XRRGetOutputPrimary(display_, DefaultRootWindow(display_));
  std::ranges::stable_partition(ordered, [&](RROutput output) { return output == primary; });

  std::vector<DisplayInfo> displays;
  for (const RROutput output : ordered) {
    const OutputInfo info(XRRGetOutputInfo(display_, resources(), output));
    const CrtcInfo crtc(info && info->crtc != None ? XRRGetCrtcInfo(display_, resources(), info->crtc)
                                                   : nullptr);
    if (!crtc || crtc->mode == None) continue;
    const DisplayInfo found{.id = static_cast<DisplayId>(output),
                            .x = crtc->x,
                            .y = crtc->y,
                            .size = {static_cast<int>(crtc->width), static_cast<int>(crtc->height)}};
    const bool isMirror = std::ranges::any_of(displays, [&](const DisplayInfo& other) {
      return other.x == found.x && other.y == found.y && other.size == found.size;
    });
    if (!isMirror) displays.push_back(found);
  }
  return displays;
}

std::vector<RandrLayout::SpareOutput> RandrLayout::spareOutputs() const {
  std::vector<SpareOutput> spares;
  for (const RROutput output : outputs()) {
    const OutputInfo info(XRRGetOutputInfo(display_, resources(), output));
    // A monitor that is plugged in but switched off has a physical size, and must stay dark.
    if (!info || info->crtc != None || (info->connection == RR_Connected && info->mm_width > 0)) continue;
    for (const RRCrtc candidate : std::span(info->crtcs, static_cast<size_t>(info->ncrtc))) {
      const CrtcInfo crtc(XRRGetCrtcInfo(display_, resources(), candidate));
      if (!crtc || crtc->noutput > 0) continue;
      spares.push_back({output, candidate});
      break;
    }
  }
  return spares;
}

Size desktopSize(Display* display) {
  XWindowAttributes root{};
  XGetWindowAttributes(display, DefaultRootWindow(display), &root);
  return {root.width, root.height};
}

}  // namespace quorvane::platform
