#pragma once

#include <atomic>
#include <functional>
#include <string>

#include "transport/receive/packet_sender.h"
#include "transport/streams/message_assembler.h"

namespace quorvane::transport {

/// One connection's clipboard text, in both directions.
class ClipboardStream {
 public:
  using TextSink = std::function<void(std::string text)>;

  /// `onText` is given each whole message, on the session thread.
  ClipboardStream(PacketSender& sender, TextSink onText);

  /// Text that is empty, too long or not UTF-8 is not sent. Any thread.
  void send(std::string_view text);
  /// Session thread only.
  void onChunk(const wire::DataStreamHeader& header, ByteView body);

 private:
  PacketSender& sender_;
  TextSink onText_;

  std::atomic<uint32_t> nextSeq_ = 0;

  MessageAssembler received_;
};

}  // namespace quorvane::transport
