#pragma once

#include <QImage>
#include <memory>
#include <string>

namespace quorvane::bench {

/// Reads what an X server's screen shows, as a test would look at it. Used from one thread.
class ScreenGrab {
 public:
  explicit ScreenGrab(const std::string& display);
  ~ScreenGrab();
  ScreenGrab(const ScreenGrab&) = delete;
  ScreenGrab& operator=(const ScreenGrab&) = delete;

  /// The whole root window; a null image when the server gives nothing.
  [[nodiscard]] QImage grab() const;

 private:
  struct Connection;
  std::unique_ptr<Connection> connection_;
};

/// The share of pixels that differ between two pictures of one size; 1 when the sizes differ.
[[nodiscard]] double changedShare(const QImage& before, const QImage& after);

}  // namespace quorvane::bench
