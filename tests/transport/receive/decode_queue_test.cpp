/*
 * Drives the decode queue with a decoder whose completion the test holds, so that a frame can be
 * finished at a chosen moment, even after the queue is gone. Waiting on the decoder's future marks
 * the point at which the queue has handed the frame over.
 */
#include "transport/receive/decode_queue.h"

#include <gtest/gtest.h>

#include <future>

namespace quorvane::transport {
namespace {

/// Refuses empty frames, and leaves the completion of one other to the test.
struct LateDecoder : VideoDecoder {
  bool decode(uint8_t, ByteView annexB, uint64_t, bool, const DecodeFrameContext&, Completion done) override {
    // A promise can be set only once, so each decoder can take a single non-empty frame.
    if (!annexB.empty()) completion.set_value(std::move(done));
    return !annexB.empty();
  }
  void expectFrame(Instant from, Instant until) override { expected.emplace_back(from, until); }
  void reset() override {}
  void invalidateSessionForLifecycle(const std::string&) override {}

  std::promise<Completion> completion;
  std::vector<std::pair<Instant, Instant>> expected;
};

constexpr DecodeFrameResult kTimedPicture{.succeeded = true, .context = {.hasTiming = true}};

TEST(DecodeQueue, CountsAFrameUntilItIsRefusedOrCompleted) {
  LateDecoder decoder;
  int results = 0;
  DecodeQueue queue(decoder, [&](const DecodeFrameResult&) { ++results; });
  queue.submit({});
  queue.submit({.annexB = {1}});

  const auto complete = decoder.completion.get_future().get();
  // The refused frame no longer counts, and it yields no result either: two frames, one result.
  EXPECT_EQ(queue.pendingDecodeCount(), 1);
  complete(kTimedPicture);
  EXPECT_EQ(queue.pendingDecodeCount(), 0);
  EXPECT_EQ(results, 1);
}

TEST(DecodeQueue, TellsTheDecoderOfAnExpectedFrameUntilItCloses) {
  LateDecoder decoder;
  const Instant now = monotonicNow();
  {
    DecodeQueue queue(decoder, [](const DecodeFrameResult&) {});
    queue.expectFrame(now, now + 1ms);
    queue.submit({.annexB = {1}});
    decoder.completion.get_future().get()(kTimedPicture);
    queue.close();
    queue.expectFrame(now, now + 2ms);
  }
  // The vector has no lock, so it is read after the queue is destroyed.
  EXPECT_EQ(decoder.expected, (std::vector<std::pair<Instant, Instant>>{{now, now + 1ms}}));
}

TEST(DecodeQueue, ACompletionThatOutlivesItReachesNobody) {
  LateDecoder decoder;
  VideoDecoder::Completion complete;
  {
    // The frame is still open when the queue goes, so the destructor must not wait for its
    // completion.
    DecodeQueue queue(decoder, [](const DecodeFrameResult&) { ADD_FAILURE(); });
    queue.submit({.annexB = {1}});
    complete = decoder.completion.get_future().get();
  }
  complete(kTimedPicture);
}

}  // namespace
}  // namespace quorvane::transport
