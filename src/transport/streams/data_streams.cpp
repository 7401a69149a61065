#include "transport/streams/data_streams.h"

namespace quorvane::transport {
namespace {

bool isFileChunk(const wire::DataStreamHeader& header) {
  const int lane = header.streamId - wire::kFirstFileStream.id;
  return header.kind == wire::kFirstFileStream.kind && lane >= 0 && lane < wire::kFileStreamCount;
}

}  // namespace

DataStreams::DataStreams(PacketSender& sender, ClipboardStream::TextSink onClipboardText,
                         std::filesystem::path privateFolder, LogSink log)
    : clipboard_(sender, std::move(onClipboardText)),
      files_(sender, std::move(privateFolder), std::move(log)) {}

void DataStreams::onPacket(ByteView payload) {
  const auto header = wire::DataStreamHeader::parse(payload);
  if (!header) return;
  const ByteView body = payload.subspan(wire::DataStreamHeader::kSize);
  if (header->belongsTo(wire::kClipboardStream)) {
    clipboard_.onChunk(*header, body);
  } else if (isFileChunk(*header)) {
    files_.onChunk(*header, body);
  }
}

}  // namespace quorvane::transport
