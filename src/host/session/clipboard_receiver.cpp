#include "host/session/clipboard_receiver.h"

#include <utility>

#include "base/text.h"

namespace quorvane::host {

std::optional<std::string> ClipboardReceiver::onChunk(const wire::DataStreamHeader& header, ByteView body) {
  const bool restarts = header.has(wire::DataStreamHeader::kFirstChunk);
  if (!restarts && header.seq < expectedSeq_) return std::nullopt;

  // The chunk after a hole may begin a message or be the tail of one: only the length will tell.
  if (restarts || header.seq != expectedSeq_ || header.totalLength != totalLength_) text_.clear();
  totalLength_ = header.totalLength;
  expectedSeq_ = header.seq + 1;
  if (text_.size() + body.size() <= wire::kMaxClipboardBytes) text_ += asText(body);
  if (!header.has(wire::DataStreamHeader::kLastChunk)) return std::nullopt;

  std::string text = std::exchange(text_, {});
  if (text.empty() || text.size() != header.totalLength || !isValidUtf8(text)) return std::nullopt;
  return text;
}

}  // namespace quorvane::host
