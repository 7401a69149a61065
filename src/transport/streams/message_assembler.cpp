#include "transport/streams/message_assembler.h"

namespace quorvane::transport {
namespace {

using wire::DataStreamHeader;

/// Four times what the longest clipboard text needs.
constexpr size_t kMaxChunksKept = 1024;

}  // namespace

std::optional<std::string> MessageAssembler::add(const DataStreamHeader& header, ByteView body) {
  if (header.has(DataStreamHeader::kFirstChunk)) *this = MessageAssembler(maxMessageSize_);
  if (header.seq < firstOpenSeq_) return std::nullopt;

  // An oversized message is acknowledged like any other, but without its bytes it never becomes whole.
  const bool fits = header.totalLength <= maxMessageSize_;
  chunks_[header.seq] = {.totalLength = header.totalLength,
                         .isLast = header.has(DataStreamHeader::kLastChunk),
                         .data = std::string(fits ? asText(body) : "")};

  std::optional<std::string> message = takeMessageAround(header.seq);
  while (chunks_.contains(expectedSeq_)) ++expectedSeq_;
  if (chunks_.size() > kMaxChunksKept) chunks_.erase(chunks_.begin());
  return message;
}

std::optional<std::string> MessageAssembler::takeMessageAround(uint32_t seq) {
  auto last = chunks_.find(seq);
  while (!last->second.isLast) {
    const uint32_t next = last->first + 1;
    if (++last == chunks_.end() || last->first != next) return std::nullopt;
  }

  const uint32_t totalLength = last->second.totalLength;
  auto first = last;
  size_t length = first->second.data.size();
  while (length < totalLength && first != chunks_.begin()) {
    const uint32_t previous = first->first - 1;
    const auto& [chunkSeq, chunk] = *--first;
    if (chunkSeq != previous || chunk.isLast || chunk.totalLength != totalLength) return std::nullopt;
    length += chunk.data.size();
  }
  if (length != totalLength) return std::nullopt;

  std::string message;
  const auto end = std::next(last);
  for (auto chunk = first; chunk != end; ++chunk) message += chunk->second.data;
  firstOpenSeq_ = expectedSeq_ = last->first + 1;
  chunks_.erase(chunks_.begin(), end);
  return message;
}

}  // namespace quorvane::transport
