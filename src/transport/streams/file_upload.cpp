#include "transport/streams/file_upload.h"

#include <fstream>

#include "base/serial_queue.h"
#include "base/text.h"
#include "base/units.h"
#include "transport/streams/chunk_sending.h"

namespace quorvane::transport {
namespace {

using wire::DataStreamHeader;

Micros pauseAfter(uint64_t chunkIndex, bool videoPaused) {
  constexpr uint64_t kBurstWithoutVideo = 16;
  if (!videoPaused) return 2ms;
  return (chunkIndex + 1) % kBurstWithoutVideo == 0 ? 1ms : 0ms;
}

}  // namespace

FileUpload::FileUpload(Plan plan, PacketSender& sender, const std::atomic<bool>& videoPaused, LogSink log)
    : plan_(std::move(plan)),
      sender_(sender),
      videoPaused_(videoPaused),
      log_(std::move(log)),
      thread_([this](const std::stop_token& stop) {
        nameThisThread("com.quorvane.filetx");
        run(stop);
        ended_ = true;
      }) {}

void FileUpload::run(const std::stop_token& stop) {
  std::ifstream file(plan_.file, std::ios::binary);
  if (!file) return log_("FileTransfer", concat("Upload open failed transferId=", plan_.transferId));

  std::error_code sizeUnknown;
  const uint64_t sizeOnDisk = std::filesystem::file_size(plan_.file, sizeUnknown);
  const uint64_t size = sizeUnknown ? plan_.fallbackSize : sizeOnDisk;

  std::array<uint32_t, wire::kFileStreamCount> nextSeq{};
  std::array<char, wire::kMaxChunkData> buffer;
  for (uint64_t index = 0, offset = 0; offset < size && !stop.stop_requested(); ++index) {
    file.read(buffer.data(), static_cast<std::streamsize>(std::min<uint64_t>(size - offset, buffer.size())));
    const ByteView data = asBytes({buffer.data(), static_cast<size_t>(file.gcount())});
    if (data.empty()) return;

    const bool videoPaused = videoPaused_;
    const size_t lane = index % (videoPaused ? plan_.lanes : std::min(plan_.lanes, kLanesBesideVideo));
    const DataStreamHeader header{
        .streamId = static_cast<uint16_t>(wire::kFirstFileStream.id + lane),
        .kind = wire::kFirstFileStream.kind,
        .flags = offset + data.size() == size ? DataStreamHeader::kLastChunk : uint8_t{0},
        .seq = nextSeq[lane]++,
        .totalLength = saturate<uint32_t>(size)};
    sendChunk(sender_, header, wire::buildFileChunkPayload(plan_.transferId, offset, data));
    offset += data.size();
    std::this_thread::sleep_for(pauseAfter(index, videoPaused));
  }
}

}  // namespace quorvane::transport
