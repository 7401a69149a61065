#include "app/session/key_codes.h"

#include <utility>

namespace quorvane::app {
namespace {

constexpr std::pair<int, int> kNamedKeys[] = {
    {Qt::Key_Return, 13},
    {Qt::Key_Enter, 13},
    {Qt::Key_Backspace, 8},
    {Qt::Key_Tab, vk::kTab},
    {Qt::Key_Backtab, vk::kTab},
    {Qt::Key_Escape, 27},
    {Qt::Key_Space, 32},
    {Qt::Key_Delete, vk::kDelete},
    {Qt::Key_Insert, 45},
    {Qt::Key_Home, 36},
    {Qt::Key_End, 35},
    {Qt::Key_PageUp, 33},
    {Qt::Key_PageDown, 34},
    {Qt::Key_Left, 37},
    {Qt::Key_Up, 38},
    {Qt::Key_Right, 39},
    {Qt::Key_Down, 40},
    {Qt::Key_Shift, 16},
    {Qt::Key_Control, vk::kControl},
    {Qt::Key_Alt, vk::kAlt},
    {Qt::Key_AltGr, vk::kAlt},
    {Qt::Key_Meta, vk::kWindows},
    {Qt::Key_Super_L, vk::kWindows},
    {Qt::Key_Super_R, vk::kWindows},
    {Qt::Key_CapsLock, 20},
};

}  // namespace

std::optional<int> windowsKeyCode(int qtKey, Qt::KeyboardModifiers modifiers) {
  if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) return 65 + (qtKey - Qt::Key_A);
  if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) {
    if (modifiers.testFlag(Qt::KeypadModifier)) return std::nullopt;
    return 48 + (qtKey - Qt::Key_0);
  }
  if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F12) return 112 + (qtKey - Qt::Key_F1);
  for (const auto& [key, code] : kNamedKeys) {
    if (key == qtKey) return code;
  }
  return std::nullopt;
}

}  // namespace quorvane::app
