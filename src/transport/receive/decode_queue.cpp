#include "transport/receive/decode_queue.h"

#include <atomic>

namespace quorvane::transport {

struct DecodeQueue::Shared {
  std::atomic<int> pending = 0;
  std::atomic<bool> closed = false;
  std::mutex listenerMutex;
  VideoDecoder::Completion onTimedResult;

  void complete(const DecodeFrameResult& result) {
    --pending;
    if (!result.succeeded || !result.context.hasTiming) return;
    const std::lock_guard lock(listenerMutex);
    if (onTimedResult) onTimedResult(result);
  }
};

DecodeQueue::DecodeQueue(VideoDecoder& decoder, VideoDecoder::Completion onTimedResult)
    : decoder_(decoder), shared_(std::make_shared<Shared>()) {
  shared_->onTimedResult = std::move(onTimedResult);
}

DecodeQueue::~DecodeQueue() {
  close();
}

void DecodeQueue::submit(DecodableFrame frame) {
  ++shared_->pending;
  queue_.post([this, frame = std::move(frame)] { decode(frame); });
}

// Waking a thread costs the waker too, and the receiving thread has the rest of the frame to read: it
// wakes this one alone, which passes the word on.
void DecodeQueue::expectFrame(Instant from, Instant until) {
  if (shared_->closed) return;
  queue_.post([this, from, until] {
    if (shared_->closed) return;
    decoder_.expectFrame(from, until);
    queue_.expect(from, until);
  });
}

int DecodeQueue::pendingDecodeCount() const {
  return shared_->pending;
}

void DecodeQueue::close() {
  shared_->closed = true;
  queue_.run([] {});  // Waits for the frame that the decoder is being given.
  const std::lock_guard lock(shared_->listenerMutex);
  shared_->onTimedResult = nullptr;
}

void DecodeQueue::decode(const DecodableFrame& frame) {
  const auto completion = [shared = shared_](const DecodeFrameResult& result) { shared->complete(result); };
  const bool submitted = !shared_->closed && decoder_.decode(frame.codec, frame.annexB, frame.timestampUs,
                                                             frame.nativeHdr10, frame.context, completion);
  if (!submitted) --shared_->pending;
}

}  // namespace quorvane::transport
