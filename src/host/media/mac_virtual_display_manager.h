#pragma once

#include <mutex>
#include <optional>

#include "base/log.h"
#include "platform/virtual_display.h"

namespace quorvane::host {

/// Keeps at most one virtual display: reused while the mode stays, switched in place while the new
/// mode fits, and otherwise replaced. Any thread.
class MacVirtualDisplayManager {
 public:
  MacVirtualDisplayManager(std::unique_ptr<platform::VirtualDisplayDriver> driver, LogSink log);
  ~MacVirtualDisplayManager() { destroy(); }

  [[nodiscard]] bool isSupported();
  /// A display of about that mode. Nothing when none can be made; the reason is logged.
  [[nodiscard]] std::optional<platform::DisplayId> ensureDisplay(int width, int height, int fps);
  void destroy();

 private:
  std::optional<platform::DisplayId> create(platform::DisplayMode mode);

  std::unique_ptr<platform::VirtualDisplayDriver> driver_;
  LogSink log_;

  std::mutex mutex_;
  std::unique_ptr<platform::VirtualDisplay> currentDisplay_;
  platform::Size maxSize_;
  platform::DisplayMode activeMode_;
};

}  // namespace quorvane::host
