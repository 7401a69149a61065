#pragma once

#include <filesystem>
#include <system_error>

#include "base/handle.h"
#include "transport/streams/byte_ranges.h"
#include "wire/data_stream.h"

namespace quorvane::transport {

/// One file on its way in. It grows in a partial file, which takes the destination's place only when
/// every byte is there. File queue only.
class FileDownload {
 public:
  struct Plan {
    std::filesystem::path partFile;
    std::filesystem::path destination;  ///< Empty: the partial file stays where it is.
    uint64_t expectedSize = 0;          ///< 0 when the user's side does not know it.
    bool unasked = false;               ///< Such a file may never outgrow the size that it announces.
  };

  explicit FileDownload(Plan plan) : plan_(std::move(plan)) {}

  [[nodiscard]] std::error_code write(const wire::DataStreamHeader& header, const wire::FileChunkData& chunk);
  /// One more than the highest sequence number written from that stream.
  [[nodiscard]] uint32_t expectedSeq(uint16_t streamId) { return expectedSeqByStream_[streamId]; }

  [[nodiscard]] bool isComplete() const { return size_ && written_.wholeUpTo() >= *size_; }
  /// Puts a complete file in its place. On failure both the partial file and the old one remain.
  [[nodiscard]] std::error_code finish();

 private:
  [[nodiscard]] std::error_code open();

  Plan plan_;
  std::optional<uint64_t> size_;
  UniqueFd file_;
  ByteRanges written_;
  std::map<uint16_t, uint32_t> expectedSeqByStream_;
};

}  // namespace quorvane::transport
