#pragma once

#include <memory>
#include <string>
#include <vector>

#include "support/desktop/desktop.h"

namespace quorvane::test {

/// A window that covers the desktop, has the keyboard focus and notes the input that reaches it.
/// Used from one thread.
class RecordingWindow {
 public:
  explicit RecordingWindow(const Desktop& desktop) : RecordingWindow(desktop.name()) {}
  /// On the X server of that DISPLAY value, such as another program's.
  explicit RecordingWindow(const std::string& display);
  ~RecordingWindow();

  /// Everything so far, in X11's names: "move 10,20", "press 1", "release 1", "down Shift_L", "up a".
  [[nodiscard]] std::vector<std::string> events();
  /// Until `event` is among the events after the first `since` of them.
  [[nodiscard]] bool waitFor(std::string_view event, size_t since = 0);
  /// The characters that the key presses so far stand for, in UTF-8.
  [[nodiscard]] std::string typedText();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace quorvane::test
