#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "support/child_process.h"

namespace quorvane::test {

struct Area {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

/// An X server of the test's own. While it lives DISPLAY names it, for the test and for the programs
/// that the test starts, so declare it before whatever connects to it. Used from one thread.
class Desktop {
 public:
  enum class Outputs {
    One,        ///< Xvfb, which starts quickly.
    WithSpares  ///< Xorg's dummy driver, whose unused outputs can become further displays.
  };

  explicit Desktop(int width = 1280, int height = 720, Outputs outputs = Outputs::One);
  ~Desktop();

  /// The value for DISPLAY.
  [[nodiscard]] const std::string& name() const { return name_; }

  /// Fills a part of the background with 0xRRGGBB. It is on the screen when this returns.
  void paint(Area area, uint32_t colour);
  void paint(uint32_t colour) { paint(whole_, colour); }

  /// A cursor whose hot spot is its centre.
  void showRedSquareCursor(int side);

  /// Whether the server holds any key down, whoever pressed it.
  [[nodiscard]] bool anyKeyDown() const;

  /// What pasting would give. Empty when the clipboard is.
  [[nodiscard]] std::string clipboardText() const;

 private:
  struct Connection;

  Area whole_;
  TempFolder files_;
  ChildProcess server_;
  std::string name_;
  std::unique_ptr<Connection> connection_;
};

/// How a run of a child program ended.
struct ChildRun {
  std::optional<int> status;
  std::string output;
};

/// Runs the cases of this program that `filter` names again, in a child on an X server of its own of
/// that size, where Mesa draws GL in software. `environment` is laid over the child's.
[[nodiscard]] ChildRun rerunOnGlDesktop(const std::string& filter,
                                        std::map<std::string, std::string> environment, int width = 1280,
                                        int height = 720);

/// One 1280 by 720 desktop for the rest of the program, made on the first call and closed at its exit,
/// so that a host agent which a test leaves running keeps its screen. Call it before whatever connects.
const Desktop& programDesktop();

}  // namespace quorvane::test
