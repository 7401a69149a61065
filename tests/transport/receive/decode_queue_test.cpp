#include "transport/receive/decode_queue.h"

#include <gtest/gtest.h>

#include <future>

namespace quorvane::transport {
namespace {

/// Refuses empty frames, and leaves the completion of one other to the test.
struct LateDecoder : VideoDecoder {
  bool decode(uint8_t, ByteView annexB, uint64_t, bool, const DecodeFrameContext&, Completion done) override {
    if (!annexB.empty()) completion.set_value(std::move(done));
    return !annexB.empty();
  }
  void reset() override {}
  void invalidateSessionForLifecycle(const std::string&) override {}

  std::promise<Completion> completion;
};

constexpr DecodeFrameResult kTimedPicture{.succeeded = true, .context = {.hasTiming = true}};

TEST(DecodeQueue, CountsAFrameUntilItIsRefusedOrCompleted) {
  LateDecoder decoder;
  int results = 0;
  DecodeQueue queue(decoder, [&](const DecodeFrameResult&) { ++results; });
  queue.submit({});
  queue.submit({.annexB = {1}});

  const auto complete = decoder.completion.get_future().get();
  EXPECT_EQ(queue.pendingDecodeCount(), 1);
  complete(kTimedPicture);
  EXPECT_EQ(queue.pendingDecodeCount(), 0);
  EXPECT_EQ(results, 1);
}

TEST(DecodeQueue, ACompletionThatOutlivesItReachesNobody) {
  LateDecoder decoder;
  VideoDecoder::Completion complete;
  {
    DecodeQueue queue(decoder, [](const DecodeFrameResult&) { ADD_FAILURE(); });
    queue.submit({.annexB = {1}});
    complete = decoder.completion.get_future().get();
  }
  complete(kTimedPicture);
}

}  // namespace
}  // namespace quorvane::transport
