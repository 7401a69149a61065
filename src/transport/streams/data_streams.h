#pragma once

#include "transport/streams/clipboard_stream.h"
#include "transport/streams/file_transfers.h"

namespace quorvane::transport {

/// One connection's data streams. Destroying it cancels the transfers and waits for their threads.
class DataStreams {
 public:
  /// Files that nobody gave a place go into `privateFolder`, which is made for its owner only.
  DataStreams(PacketSender& sender, ClipboardStream::TextSink onClipboardText,
              std::filesystem::path privateFolder, LogSink log);

  /// The payload of a data stream packet from the active peer. Session thread only.
  void onPacket(ByteView payload);

  [[nodiscard]] ClipboardStream& clipboard() { return clipboard_; }
  [[nodiscard]] FileTransfers& files() { return files_; }

 private:
  ClipboardStream clipboard_;
  FileTransfers files_;
};

}  // namespace quorvane::transport
