#pragma once

#include <memory>

#include "base/serial_queue.h"
#include "transport/receive/frame_sink.h"

namespace quorvane::transport {

/// Feeds one connection's frames to the decoder on a thread of its own.
class DecodeQueue final : public FrameSink {
 public:
  /// `onTimedResult` hears, on the decoder's thread, of each picture that came with the host's times.
  DecodeQueue(VideoDecoder& decoder, VideoDecoder::Completion onTimedResult);
  ~DecodeQueue() override;

  void submit(DecodableFrame frame) override;
  /// Its thread and the decoder's wake by `from`, and poll for the frame, so that it is decoded the
  /// moment it is whole.
  void expectFrame(Instant from, Instant until) override;
  [[nodiscard]] int pendingDecodeCount() const override;

  /// Drops the frames that wait, and all later ones. Once it returns, neither the decoder nor
  /// `onTimedResult` is called again. Any thread but the decoder's.
  void close();

 private:
  struct Shared;

  void decode(const DecodableFrame& frame);

  VideoDecoder& decoder_;
  std::shared_ptr<Shared> shared_;  ///< Completions may outlive the queue.
  SerialQueue queue_{"com.quorvane.decode"};
};

}  // namespace quorvane::transport
