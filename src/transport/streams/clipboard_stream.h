#pragma once

#include <functional>
#include <mutex>
#include <string>

#include "transport/receive/packet_sender.h"
#include "wire/data_stream.h"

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
  void take(const wire::DataStreamHeader& header, ByteView body);

  PacketSender& sender_;
  TextSink onText_;

  std::mutex sendMutex_;  ///< Keeps the chunks of one message together.
  uint32_t nextSeq_ = 0;

  std::string received_;
  uint32_t expectedSeq_ = 0;
};

}  // namespace quorvane::transport
