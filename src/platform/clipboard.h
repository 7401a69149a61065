#pragma once

#include <memory>
#include <string>

namespace quorvane::platform {

/// Puts text on the desktop's clipboard. Any thread.
class Clipboard {
 public:
  virtual ~Clipboard() = default;

  /// Returns at once; of writes that pile up, the last one counts. The text, which is UTF-8, can be
  /// pasted until another program copies something or this object ends.
  virtual void setText(std::string text) = 0;
};

/// Never null: without a desktop, writes go nowhere.
[[nodiscard]] std::unique_ptr<Clipboard> openClipboard();

}  // namespace quorvane::platform
