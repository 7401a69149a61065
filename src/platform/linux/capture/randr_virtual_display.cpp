#include "base/text.h"
#include "platform/linux/capture/randr_layout.h"
#include "platform/linux/desktop/desktop_connection.h"
#include "platform/virtual_display.h"

namespace quorvane::platform {
namespace {

/// A mode with the blanking of CVT's reduced timing, which drivers accept without a monitor to ask.
RRMode createMode(Display* display, RROutput output, DisplayMode mode) {
  std::string name =
      concat("Quorvane Virtual Display ", output, " ", mode.size.width, "x", mode.size.height, "@", mode.fps);
  // A host that was killed leaves its mode behind, and the server refuses a name twice.
  const RandrLayout layout(display);
  if (const XRRScreenResources* known = layout.resources()) {
    for (const XRRModeInfo& other : std::span(known->modes, static_cast<size_t>(known->nmode))) {
      if (std::string_view(other.name, other.nameLength) == name) return other.id;
    }
  }
  const auto width = static_cast<unsigned>(mode.size.width);
  const auto height = static_cast<unsigned>(mode.size.height);
  XRRModeInfo info{.width = width,
                   .height = height,
                   .hSyncStart = width + 48,
                   .hSyncEnd = width + 80,
                   .hTotal = width + 160,
                   .vSyncStart = height + 3,
                   .vSyncEnd = height + 8,
                   .vTotal = height + 31,
                   .name = name.data(),
                   .nameLength = static_cast<unsigned>(name.size()),
                   .modeFlags = RR_HSyncPositive | RR_VSyncNegative};
  info.dotClock = static_cast<unsigned long>(mode.fps) * info.hTotal * info.vTotal;
  return XRRCreateMode(display, DefaultRootWindow(display), &info);
}

/// The smallest desktop that holds every lit display.
Size extentOfDisplays(Display* display) {
  Size extent;
  for (const DisplayInfo& lit : RandrLayout(display).displays()) {
    extent = {std::max(extent.width, lit.x + lit.size.width),
              std::max(extent.height, lit.y + lit.size.height)};
  }
  return extent;
}

class RandrVirtualDisplay final : public VirtualDisplay {
 public:
  RandrVirtualDisplay(DesktopConnection display, RandrLayout::SpareOutput spare)
      : display_(std::move(display)), spare_(spare), originalDesktop_(desktopSize(display_.get())) {}

  ~RandrVirtualDisplay() override {
    switchOff();
    const Size others = extentOfDisplays(display_.get());
    resizeDesktop(others == Size{} ? originalDesktop_ : others);
    XSync(display_.get(), False);
  }

  [[nodiscard]] DisplayId id() const override { return static_cast<DisplayId>(spare_.output); }

  bool apply(DisplayMode mode) override {
    Display* display = display_.get();
    switchOff();
    const Size others = extentOfDisplays(display);
    const Size desktop{others.width + mode.size.width, std::max(others.height, mode.size.height)};
    resizeDesktop(desktop);
    if (desktopSize(display) != desktop) return false;

    mode_ = createMode(display, spare_.output, mode);
    if (mode_ == None) return false;
    XRRAddOutputMode(display, spare_.output, mode_);
    drive(mode_, others.width);
    const std::vector<DisplayInfo> lit = RandrLayout(display).displays();
    return std::ranges::find(lit, id(), &DisplayInfo::id) != lit.end();
  }

 private:
  void drive(RRMode mode, int x) {
    const RandrLayout layout(display_.get());
    if (layout.resources() == nullptr) return;
    XRRSetCrtcConfig(display_.get(), layout.resources(), spare_.crtc, CurrentTime, x, 0, mode, RR_Rotate_0,
                     &spare_.output, mode == None ? 0 : 1);
  }

  void switchOff() {
    if (mode_ == None) return;
    drive(None, 0);
    XRRDeleteOutputMode(display_.get(), spare_.output, mode_);
    XRRDestroyMode(display_.get(), std::exchange(mode_, None));
  }

  /// Keeps the dots per inch, which applications size their text by.
  void resizeDesktop(Size size) {
    const Screen* screen = DefaultScreenOfDisplay(display_.get());
    XRRSetScreenSize(display_.get(), screen->root, size.width, size.height,
                     std::max(1, size.width * screen->mwidth / screen->width),
                     std::max(1, size.height * screen->mheight / screen->height));
  }

  DesktopConnection display_;
  RandrLayout::SpareOutput spare_;
  Size originalDesktop_;
  RRMode mode_ = None;
};

class RandrDriver final : public VirtualDisplayDriver {
 public:
  bool canCreate() override {
    const DesktopConnection display = connectToDesktop();
    return display && !RandrLayout(display.get()).spareOutputs().empty();
  }

  std::unique_ptr<VirtualDisplay> create(DisplayMode mode) override {
    DesktopConnection display = connectToDesktop();
    if (!display) return nullptr;
    const auto spares = RandrLayout(display.get()).spareOutputs();
    if (spares.empty()) return nullptr;
    auto created = std::make_unique<RandrVirtualDisplay>(std::move(display), spares.front());
    if (!created->apply(mode)) return nullptr;
    return created;
  }
};

}  // namespace

std::unique_ptr<VirtualDisplayDriver> makeVirtualDisplayDriver() {
  return std::make_unique<RandrDriver>();
}

}  // namespace quorvane::platform
