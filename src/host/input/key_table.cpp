#include "host/input/key_table.h"

#include <linux/input-event-codes.h>

#include <array>
#include <initializer_list>

namespace quorvane::host {
namespace {

constexpr auto kKeys = [] {
  std::array<platform::KeyCode, 256> keys{};
  const auto from = [&keys](size_t virtualKey, std::initializer_list<platform::KeyCode> run) {
    for (const platform::KeyCode key : run) keys[virtualKey++] = key;
  };
  from(8, {KEY_BACKSPACE, KEY_TAB});
  from(13, {KEY_ENTER});
  from(16, {KEY_LEFTSHIFT, KEY_LEFTCTRL, KEY_LEFTALT});
  from(27, {KEY_ESC});
  from(32, {KEY_SPACE, KEY_PAGEUP, KEY_PAGEDOWN, KEY_END, KEY_HOME, KEY_LEFT, KEY_UP, KEY_RIGHT, KEY_DOWN});
  from(46, {KEY_DELETE});
  from('0', {KEY_0, KEY_1, KEY_2, KEY_3, KEY_4, KEY_5, KEY_6, KEY_7, KEY_8, KEY_9});
  from('A', {KEY_A, KEY_B, KEY_C, KEY_D, KEY_E, KEY_F, KEY_G, KEY_H, KEY_I, KEY_J, KEY_K, KEY_L, KEY_M});
  from('N', {KEY_N, KEY_O, KEY_P, KEY_Q, KEY_R, KEY_S, KEY_T, KEY_U, KEY_V, KEY_W, KEY_X, KEY_Y, KEY_Z});
  from(91, {KEY_LEFTMETA, KEY_RIGHTMETA});
  from(112,
       {KEY_F1, KEY_F2, KEY_F3, KEY_F4, KEY_F5, KEY_F6, KEY_F7, KEY_F8, KEY_F9, KEY_F10, KEY_F11, KEY_F12});
  from(160, {KEY_LEFTSHIFT, KEY_RIGHTSHIFT, KEY_LEFTCTRL, KEY_RIGHTCTRL, KEY_LEFTALT, KEY_RIGHTALT});
  from(186, {KEY_SEMICOLON, KEY_EQUAL, KEY_COMMA, KEY_MINUS, KEY_DOT, KEY_SLASH, KEY_GRAVE});
  from(219, {KEY_LEFTBRACE, KEY_BACKSLASH, KEY_RIGHTBRACE, KEY_APOSTROPHE});
  return keys;
}();

}  // namespace

std::optional<platform::KeyCode> windowsVkToMacKeyCode(uint16_t virtualKey) {
  if (virtualKey >= kKeys.size() || kKeys[virtualKey] == KEY_RESERVED) return std::nullopt;
  return kKeys[virtualKey];
}

}  // namespace quorvane::host
