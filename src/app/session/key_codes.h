#pragma once

#include <Qt>
#include <optional>

namespace quorvane::app {

/// The Windows virtual-key code of a key as the layout gives it (its logical identity), or nothing
/// for keys that travel as typed text. Keys of the numeric pad other than Enter have no code.
[[nodiscard]] std::optional<int> windowsKeyCode(int qtKey, Qt::KeyboardModifiers modifiers);

/// Windows virtual-key codes that the viewer sends itself.
namespace vk {
inline constexpr int kTab = 9;
inline constexpr int kControl = 17;
inline constexpr int kAlt = 18;
inline constexpr int kDelete = 46;
inline constexpr int kWindows = 91;
}  // namespace vk

}  // namespace quorvane::app
