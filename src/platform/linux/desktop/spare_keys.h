#pragma once

#include <map>
#include <optional>

#include <X11/Xlib.h>

#include "base/time.h"

namespace quorvane::platform {

/// X11 can only type what some key stands for, so key codes that the layout leaves empty are lent to
/// the characters that are wanted. One thread at a time.
class SpareKeys {
 public:
  explicit SpareKeys(Display* display) : display_(display) {}
  SpareKeys(const SpareKeys&) = delete;
  /// Empties the keys again.
  ~SpareKeys();

  /// A key that types `character`, with or without Shift. Nothing when the layout leaves no room.
  [[nodiscard]] std::optional<int> keyFor(char32_t character);

 private:
  void bind(int key, KeySym symbol);

  Display* display_;
  std::map<int, Instant> lastUsed_;
};

}  // namespace quorvane::platform
