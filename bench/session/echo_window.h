#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>

namespace quorvane::bench {

/// A window over the whole desktop, with the keyboard focus, that takes the next colour of its list
/// at once whenever a key goes down: the quickest answer that a program on the host can give.
class EchoWindow {
 public:
  explicit EchoWindow(const std::string& display);
  ~EchoWindow();
  EchoWindow(const EchoWindow&) = delete;
  EchoWindow& operator=(const EchoWindow&) = delete;

  /// 0xRRGGBB after that many key presses.
  [[nodiscard]] static uint32_t colourAfter(int presses);
  [[nodiscard]] int presses() const { return presses_; }

 private:
  void run(const std::stop_token& stop);

  std::string display_;
  std::atomic<int> presses_ = 0;
  std::atomic<bool> ready_ = false;
  std::jthread thread_;
};

}  // namespace quorvane::bench
