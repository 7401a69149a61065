#pragma once

#include <optional>
#include <string>

#include "wire/data_stream.h"

namespace quorvane::host {

/// Joins the viewer's clipboard chunks into texts. Chunks are never sent again, so a message with a
/// hole in it is dropped and the next one starts afresh. One thread.
class ClipboardReceiver {
 public:
  /// The text that this chunk completes, when it is whole, not empty and valid UTF-8.
  [[nodiscard]] std::optional<std::string> onChunk(const wire::DataStreamHeader& header, ByteView body);

  [[nodiscard]] uint32_t expectedSeq() const { return expectedSeq_; }

 private:
  std::string text_;
  uint32_t totalLength_ = 0;  ///< Of the message that `text_` belongs to.
  uint32_t expectedSeq_ = 0;
};

}  // namespace quorvane::host
