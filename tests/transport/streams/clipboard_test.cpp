#include <gmock/gmock.h>

#include "support/link/recording_sender.h"
#include "transport/streams/data_streams.h"

namespace quorvane::transport {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;
using wire::DataStreamHeader;
using wire::PacketType;

class Clipboard : public testing::Test {
 protected:
  std::vector<Bytes> chunksOf(const std::string& text) {
    streams.clipboard().send(text);
    return sender.take(PacketType::DataStream);
  }
  void receive(uint32_t seq, uint8_t flags, uint32_t totalLength, std::string_view text) {
    streams.clipboard().onChunk({.flags = flags, .seq = seq, .totalLength = totalLength}, asBytes(text));
  }

  test::RecordingSender sender;
  std::vector<std::string> applied;
  DataStreams streams{sender, [this](std::string text) { applied.push_back(std::move(text)); }, {}, {}};
};

TEST_F(Clipboard, CutsTextIntoChunksNumberedAcrossMessages) {
  std::vector<DataStreamHeader> headers;
  for (const size_t size : {1025, 0, 262'145, 1024}) {
    for (const Bytes& chunk : chunksOf(std::string(size, 'a')))
      headers.push_back(*DataStreamHeader::parse(chunk));
  }
  EXPECT_THAT(headers, ElementsAre(DataStreamHeader{1, 1, 0, 0, 1025}, DataStreamHeader{1, 1, 1, 1, 1025},
                                   DataStreamHeader{1, 1, 1, 2, 1024}));
}

TEST_F(Clipboard, TheLongestTextArrivesInAnyOrderAndOnlyOnce) {
  std::string text;
  while (text.size() < 262'144) text += std::to_string(1'000'000 + text.size()) + " ";
  const auto chunks = chunksOf(text);
  for (auto chunk = chunks.rbegin(); chunk != chunks.rend(); ++chunk) streams.onPacket(*chunk);
  for (const Bytes& chunk : chunks) streams.onPacket(chunk);
  EXPECT_TRUE(applied == std::vector{text});
}

TEST_F(Clipboard, ALostChunkCostsOnlyItsOwnMessage) {
  for (size_t lost = 0; lost < 3; ++lost) {
    auto damaged = chunksOf(std::string(3072, 'x'));
    damaged.erase(damaged.begin() + static_cast<ptrdiff_t>(lost));
    for (const Bytes& chunk : damaged) streams.onPacket(chunk);
    for (const Bytes& chunk : chunksOf(std::string(3072, 'y'))) streams.onPacket(chunk);
    EXPECT_THAT(std::exchange(applied, {}), ElementsAre(std::string(3072, 'y')));
  }
}

TEST_F(Clipboard, AcknowledgesTheChunkThatItStillWants) {
  receive(0, 0, 3, "a");
  receive(2, DataStreamHeader::kLastChunk, 3, "c");
  EXPECT_THAT(sender.take(PacketType::DataAck).back(), ElementsAre(0, 1, 0, 24, 0, 0, 0, 1, 0, 0, 0, 0));
  receive(1, 0, 3, "b");
  EXPECT_EQ(sender.take(PacketType::DataAck).back()[7], 3);

  receive(0, DataStreamHeader::kFirstChunk | DataStreamHeader::kLastChunk, 5, "again");
  EXPECT_THAT(applied, ElementsAre("abc", "again"));
}

TEST_F(Clipboard, OversizedAndBrokenTextIsNotApplied) {
  for (uint32_t seq = 0; seq <= 256; ++seq) receive(seq, seq == 256, 257 * 1024, std::string(1024, 'a'));
  receive(257, DataStreamHeader::kLastChunk, 1, "\xff");
  EXPECT_THAT(applied, IsEmpty());
  receive(258, DataStreamHeader::kLastChunk, 6, "你好");
  EXPECT_THAT(applied, ElementsAre("你好"));
}

}  // namespace
}  // namespace quorvane::transport
