#include "transport/streams/file_transfers.h"

#include <gmock/gmock.h>

#include "support/descriptor_limit.h"
#include "support/eventually.h"
#include "support/link/recording_sender.h"
#include "support/temp_folder.h"

namespace quorvane::transport {
namespace {

namespace fs = std::filesystem;
using test::eventually;
using test::readFile;
using test::writeFile;
using testing::ElementsAre;
using testing::StartsWith;
using wire::DataStreamHeader;
using wire::PacketType;

class Files : public testing::Test {
 protected:
  void download(uint64_t size) {
    ASSERT_TRUE(files.start({.transferId = 7, .op = "download", .localPath = target, .size = size}));
  }

  void receive(uint64_t offset, std::string_view data, uint32_t total, bool last = false) {
    files.onChunk({.streamId = 16, .kind = 3, .flags = last, .seq = seq++, .totalLength = total},
                  wire::buildFileChunkPayload(7, offset, asBytes(data)));
  }

  /// Chunks are handled in order, so once a marker on another stream is acknowledged, all before it are done.
  void settle() {
    files.onChunk({.streamId = 23, .kind = 3, .totalLength = 2},
                  wire::buildFileChunkPayload(99, 0, asBytes("m")));
    ASSERT_TRUE(eventually([&] {
      std::ranges::move(sender.take(PacketType::DataAck), std::back_inserter(acks));
      return !acks.empty() && acks.back()[1] == 23;
    }));
    acks.pop_back();
  }

  test::TempFolder folder;
  const fs::path target = folder.path() / "downloads" / "file";
  const fs::path part = target.string() + ".qvpart";
  const fs::path privateFolder = folder.path() / "private";
  uint32_t seq = 0;
  std::vector<Bytes> acks;
  /// The log lines so far. Uploads log on threads of their own.
  std::vector<std::string> logged() {
    const std::scoped_lock lock(logMutex);
    return log;
  }

  /// The file chunks of one transfer among those sent since the last call.
  std::vector<wire::FileChunkData> takeChunks(uint32_t transferId) {
    for (Bytes& payload : sender.take(PacketType::DataStream)) sent.push_back(std::move(payload));
    std::vector<wire::FileChunkData> chunks;
    for (const Bytes& payload : sent) {
      auto chunk = wire::FileChunkData::parse(ByteView(payload).subspan(DataStreamHeader::kSize)).value();
      if (chunk.transferId == transferId) chunks.push_back(chunk);
    }
    return chunks;
  }

  fs::path sourceOf(size_t size) {
    const fs::path source = folder.path() / ("source" + std::to_string(size));
    writeFile(source, std::string(size, 'q'));
    return source;
  }

  std::mutex logMutex;
  std::vector<std::string> log;
  std::vector<Bytes> sent;
  test::RecordingSender sender;
  FileTransfers files{sender, privateFolder, [this](std::string_view, std::string_view line) {
                        const std::scoped_lock lock(logMutex);
                        log.emplace_back(line);
                      }};
};

TEST_F(Files, ADownloadReplacesItsDestinationOnlyWhenEveryByteIsThere) {
  download(6);
  writeFile(target, "old");
  writeFile(part, "left from an earlier attempt");
  receive(0, "ab", 6);
  receive(0, "ab", 6);
  receive(4, "ef", 6, true);
  settle();
  EXPECT_EQ(readFile(target), "old");

  files.setVideoPaused(true);
  receive(2, "cd", 6);
  receive(2, "cd", 6);
  settle();
  EXPECT_EQ(readFile(target), "abcdef");
  EXPECT_FALSE(fs::exists(part));
  EXPECT_FALSE(fs::exists(privateFolder / "download_7.qvpart"));
  EXPECT_THAT(acks.back(), ElementsAre(0, 16, 0, 64, 0, 0, 0, 4, 0, 0, 0, 0));
}

TEST_F(Files, WithoutASizeTheLastChunkMarksTheEnd) {
  download(0);
  receive(2, "cd", 0, true);
  settle();
  EXPECT_FALSE(fs::exists(target));
  receive(0, "ab", 0);
  settle();
  EXPECT_EQ(readFile(target), "abcd");
}

TEST_F(Files, AFailedMoveLosesNothing) {
  download(2);
  fs::create_directory(target);
  writeFile(target / "kept", "old");
  receive(0, "ab", 2, true);
  settle();
  EXPECT_EQ(readFile(target / "kept"), "old");
  EXPECT_EQ(readFile(part), "ab");
  EXPECT_THAT(log, ElementsAre(StartsWith("Finish download failed transferId=7: ")));
}

TEST_F(Files, UnaskedDataStaysPrivateAndWithinItsAnnouncedSize) {
  receive(0, "ab", 4);
  receive(1ull << 40, "x", UINT32_MAX);
  receive(UINT64_MAX, "xx", 4);
  receive(2, "cd", 4, true);
  settle();
  EXPECT_EQ(readFile(privateFolder / "download_7.qvpart"), "abcd");
  EXPECT_EQ(fs::status(privateFolder).permissions(), fs::perms::owner_all);
  EXPECT_EQ(acks.size(), 2u);
  EXPECT_THAT(log, testing::Each(StartsWith("Write chunk failed transferId=7: ")));
}

TEST_F(Files, ACancelledDownloadStaysCancelledUntilItIsStartedAgain) {
  download(4);
  receive(0, "ab", 4);
  settle();
  files.cancel(7);
  receive(2, "cd", 4, true);
  settle();
  EXPECT_EQ(readFile(part), "ab");
  EXPECT_FALSE(fs::exists(target));
  EXPECT_FALSE(fs::exists(privateFolder / "download_7.qvpart"));

  download(4);
  receive(0, "wxyz", 4, true);
  settle();
  EXPECT_EQ(readFile(target), "wxyz");
}

TEST_F(Files, AnUploadUsesMoreLanesWhileTheVideoIsPaused) {
  std::string content;
  while (content.size() < 5500) content += std::to_string(content.size());
  const fs::path source = folder.path() / "source";
  writeFile(source, content);

  for (const size_t lanes : {2, 5}) {
    files.setVideoPaused(lanes == 5);
    ASSERT_TRUE(files.start({.transferId = 3, .op = "UPLOAD", .localPath = source, .lanes = 5}));
    ASSERT_TRUE(eventually([&] { return sender.count(PacketType::DataStream) == 6; }));

    std::string sent;
    size_t index = 0;
    for (const Bytes& payload : sender.take(PacketType::DataStream)) {
      EXPECT_THAT(*DataStreamHeader::parse(payload),
                  testing::FieldsAre(16 + index % lanes, 3, index == 5, index / lanes, content.size()));
      const auto chunk =
          wire::FileChunkData::parse(ByteView(payload).subspan(DataStreamHeader::kSize)).value();
      EXPECT_EQ(chunk.offset, sent.size());
      sent += asText(chunk.data);
      ++index;
    }
    EXPECT_EQ(sent, content);
  }
}

TEST_F(Files, ACancelledUploadSendsNoMore) {
  const size_t chunks = 4000;  // Far more than can go out while the other upload runs.
  ASSERT_TRUE(files.start({.transferId = 3, .op = "upload", .localPath = sourceOf(chunks * 1024)}));
  ASSERT_TRUE(eventually([&] { return takeChunks(3).size() >= 3; }));
  files.cancel(3);
  const size_t sentWhenCancelled = takeChunks(3).size();

  // Another upload at the same pace shows how many more the cancelled one would have sent meanwhile.
  ASSERT_TRUE(files.start({.transferId = 4, .op = "upload", .localPath = sourceOf(40 * 1024)}));
  ASSERT_TRUE(eventually([&] { return takeChunks(4).size() == 40; }));
  const auto cancelled = takeChunks(3);
  EXPECT_LE(cancelled.size(), sentWhenCancelled + 1);  // One may have been on its way.
  EXPECT_LT(cancelled.size(), chunks);
}

TEST_F(Files, AnUploadThatCannotOpenItsFileSaysSoAndSendsNothing) {
  if (!test::NoMoreDescriptors::kWorksHere) GTEST_SKIP() << "the checkers need descriptors of their own";
  const fs::path source = sourceOf(5000);
  {
    const test::NoMoreDescriptors limit;
    ASSERT_TRUE(files.start({.transferId = 5, .op = "upload", .localPath = source}));
    ASSERT_TRUE(eventually([&] { return !logged().empty(); }));
  }
  EXPECT_THAT(logged(), ElementsAre("Upload open failed transferId=5"));
  EXPECT_THAT(takeChunks(5), testing::IsEmpty());

  ASSERT_TRUE(files.start({.transferId = 5, .op = "upload", .localPath = source}));
  EXPECT_TRUE(eventually([&] { return takeChunks(5).size() == 5; }));
}

TEST_F(Files, RefusesWhatItCannotDo) {
  EXPECT_FALSE(files.start({.transferId = 0, .op = "download"}));
  EXPECT_FALSE(files.start({.transferId = 1, .op = "pull"}));
  EXPECT_FALSE(files.start({.transferId = 1, .op = "upload", .localPath = target}));
  EXPECT_FALSE(files.start({.transferId = 1, .op = "upload", .localPath = folder.path()}));
  files.cancelAll();
  EXPECT_FALSE(files.start({.transferId = 1, .op = "download"}));
}

}  // namespace
}  // namespace quorvane::transport
