#pragma once

#include <map>
#include <string>

#include "wire/data_stream.h"

namespace quorvane::transport {

/// Puts a stream's chunks back together. Nothing has to mark a message's start: it lies its total
/// length before its last chunk. So a lost chunk costs its own message only. Used from one thread.
class MessageAssembler {
 public:
  explicit MessageAssembler(size_t maxMessageSize) : maxMessageSize_(maxMessageSize) {}

  /// The message that this chunk makes whole. Older ones are then given up.
  [[nodiscard]] std::optional<std::string> add(const wire::DataStreamHeader& header, ByteView body);
  /// The first chunk that is still wanted.
  [[nodiscard]] uint32_t expectedSeq() const { return expectedSeq_; }

 private:
  struct Chunk {
    uint32_t totalLength = 0;
    bool isLast = false;
    std::string data;
  };

  [[nodiscard]] std::optional<std::string> takeMessageAround(uint32_t seq);

  size_t maxMessageSize_;
  std::map<uint32_t, Chunk> chunks_;
  uint32_t firstOpenSeq_ = 0;  ///< Everything before it belongs to the past.
  uint32_t expectedSeq_ = 0;
};

}  // namespace quorvane::transport
