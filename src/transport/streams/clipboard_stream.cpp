#include "transport/streams/clipboard_stream.h"

#include "base/text.h"
#include "transport/streams/chunk_sending.h"

namespace quorvane::transport {

using wire::DataStreamHeader;
using wire::kClipboardStream;

ClipboardStream::ClipboardStream(PacketSender& sender, TextSink onText)
    : sender_(sender), onText_(std::move(onText)), received_(wire::kMaxClipboardBytes) {}

void ClipboardStream::send(std::string_view text) {
  if (text.size() > wire::kMaxClipboardBytes || !isValidUtf8(text)) return;

  DataStreamHeader header{.streamId = kClipboardStream.id,
                          .kind = kClipboardStream.kind,
                          .totalLength = static_cast<uint32_t>(text.size())};
  // Taking all of the message's numbers at once keeps two senders' chunks apart.
  const size_t chunkCount = (text.size() + wire::kMaxChunkData - 1) / wire::kMaxChunkData;
  header.seq = nextSeq_.fetch_add(static_cast<uint32_t>(chunkCount));
  for (size_t index = 0; index < chunkCount; ++index, ++header.seq) {
    if (index + 1 == chunkCount) header.flags = DataStreamHeader::kLastChunk;
    sendChunk(sender_, header, asBytes(text.substr(index * wire::kMaxChunkData, wire::kMaxChunkData)));
  }
}

void ClipboardStream::onChunk(const DataStreamHeader& header, ByteView body) {
  std::optional<std::string> text = received_.add(header, body);
  if (text && !text->empty() && isValidUtf8(*text) && onText_) onText_(std::move(*text));
  sendDataAck(sender_, {.streamId = kClipboardStream.id, .ackedSeq = received_.expectedSeq()});
}

}  // namespace quorvane::transport
