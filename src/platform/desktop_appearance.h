#pragma once

#include <functional>
#include <memory>

namespace quorvane::platform {

/// The desktop's wish for light or dark windows.
enum class ColorScheme { NoPreference, PreferDark, PreferLight };

/// What the desktop says about how windows should look and move.
struct DesktopAppearance {
  ColorScheme colorScheme = ColorScheme::NoPreference;
  bool reducedMotion = false;  ///< The user turned animations off.

  friend bool operator==(const DesktopAppearance&, const DesktopAppearance&) = default;
};

/// Reads the desktop's appearance settings and tells of their changes. Any thread may call
/// `current`; `onChange` runs on a thread of the source's own, so callers hop to theirs.
class AppearanceSource {
 public:
  virtual ~AppearanceSource() = default;

  [[nodiscard]] virtual DesktopAppearance current() const = 0;
  /// Replaces the callback; it sees each new appearance once.
  virtual void onChange(std::function<void(DesktopAppearance)> callback) = 0;
};

/// The desktop's settings service, or null when the session offers none (then light and full
/// motion apply).
[[nodiscard]] std::unique_ptr<AppearanceSource> openDesktopAppearance();

}  // namespace quorvane::platform
