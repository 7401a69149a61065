#pragma once

#include <optional>

#include "base/bytes.h"

namespace quorvane::wire {

/// A stream's number and the kind of content that it carries.
struct DataStreamId {
  uint16_t id;
  uint8_t kind;
};

inline constexpr DataStreamId kClipboardStream = {.id = 1, .kind = 1};
inline constexpr DataStreamId kPermissionStream = {.id = 2, .kind = 17};
inline constexpr DataStreamId kTelemetryStream = {.id = 5, .kind = 13};
inline constexpr DataStreamId kFirstFileStream = {.id = 16, .kind = 3};
inline constexpr uint16_t kFileStreamCount = 8;

inline constexpr size_t kMaxChunkData = 1024;
inline constexpr size_t kMaxClipboardBytes = 256 * 1024;

/// Starts each chunk of a message that may be longer than a datagram.
struct DataStreamHeader {
  static constexpr size_t kSize = 12;

  // Bits of `flags`.
  static constexpr uint8_t kLastChunk = 0x01;
  static constexpr uint8_t kFirstChunk = 0x02;

  uint16_t streamId = 0;
  uint8_t kind = 0;
  uint8_t flags = 0;
  uint32_t seq = 0;          ///< Counts the stream's chunks, across messages.
  uint32_t totalLength = 0;  ///< Of the whole message or file.

  [[nodiscard]] static std::optional<DataStreamHeader> parse(ByteView payload);
  [[nodiscard]] std::array<uint8_t, kSize> serialize() const;

  [[nodiscard]] bool has(uint8_t flag) const { return (flags & flag) != 0; }
  [[nodiscard]] bool belongsTo(DataStreamId stream) const {
    return streamId == stream.id && kind == stream.kind;
  }

  friend bool operator==(const DataStreamHeader&, const DataStreamHeader&) = default;
};

/// Answers a chunk. Other hosts read it; neither of our peers does.
struct DataAckPayloadData {
  static constexpr size_t kSize = 12;
  static constexpr uint16_t kUsualWindow = 24;

  uint16_t streamId = 0;
  uint16_t window = kUsualWindow;  ///< In chunks.
  uint32_t ackedSeq = 0;
  uint32_t selectiveMask = 0;

  [[nodiscard]] std::array<uint8_t, kSize> serialize() const;
};

/// The chunk of a file stream.
struct FileChunkData {
  static constexpr size_t kHeadSize = 12;

  uint32_t transferId = 0;
  uint64_t offset = 0;
  ByteView data;  ///< Points into the parsed bytes.

  [[nodiscard]] static std::optional<FileChunkData> parse(ByteView chunk);
};

[[nodiscard]] Bytes buildFileChunkPayload(uint32_t transferId, uint64_t offset, ByteView data);

}  // namespace quorvane::wire
