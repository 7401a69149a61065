#include "transport/streams/file_transfers.h"

#include "base/text.h"
#include "transport/streams/chunk_sending.h"
#include "transport/streams/file_download.h"
#include "transport/streams/file_upload.h"

namespace quorvane::transport {
namespace {

constexpr uint16_t kWindowWithoutVideo = 64;
/// A slow disk must not turn a fast peer's chunks into memory. What is dropped is not acknowledged.
constexpr size_t kMaxWaitingChunks = 16384;
/// Each one holds a descriptor and a file that the user knows nothing of.
constexpr size_t kMaxUnaskedDownloads = 64;

std::string defaultPartName(uint32_t transferId) {
  return concat("download_", transferId, ".qvpart");
}

}  // namespace

FileTransfers::FileTransfers(PacketSender& sender, std::filesystem::path privateFolder, LogSink log)
    : sender_(sender), privateFolder_(std::move(privateFolder)), log_(std::move(log)) {}

FileTransfers::~FileTransfers() {
  cancelAll();
}

bool FileTransfers::start(const FileTransferRequest& request) {
  if (request.transferId == 0) return false;
  const std::string op = asciiLowercase(request.op);
  // "push" is the app's word for sending a file dropped on the session window.
  if (op == "upload" || op == "push") return startUpload(request);
  if (op == "download") return startDownload(request);
  return false;
}

bool FileTransfers::startUpload(const FileTransferRequest& request) {
  std::error_code ignored;
  if (!std::filesystem::is_regular_file(request.localPath, ignored)) return false;
  const int64_t maxLanes = videoPaused_ ? wire::kFileStreamCount : FileUpload::kLanesBesideVideo;
  FileUpload::Plan plan{.transferId = request.transferId,
                        .file = request.localPath,
                        .fallbackSize = request.size,
                        .lanes = static_cast<size_t>(std::clamp<int64_t>(request.lanes, 1, maxLanes))};

  const std::lock_guard lock(mutex_);
  if (closed_) return false;
  stopLocked(request.transferId);
  ended_.insert(request.transferId);
  std::erase_if(uploads_, [](const auto& entry) { return entry.second->hasEnded(); });
  uploads_.emplace(request.transferId,
                   std::make_unique<FileUpload>(std::move(plan), sender_, videoPaused_, log_));
  return true;
}

bool FileTransfers::startDownload(const FileTransferRequest& request) {
  FileDownload::Plan plan{.destination = request.localPath, .expectedSize = request.size};
  if (plan.destination.empty()) {
    plan.partFile = privateFolder_ / defaultPartName(request.transferId);
  } else {
    plan.partFile = request.localPath + ".qvpart";
    std::error_code ignored;  // The first chunk will report it.
    std::filesystem::create_directories(plan.partFile.parent_path(), ignored);
  }

  const std::lock_guard lock(mutex_);
  if (closed_) return false;
  stopLocked(request.transferId);
  downloads_[request.transferId] = std::make_shared<FileDownload>(std::move(plan));
  return true;
}

void FileTransfers::cancel(uint32_t transferId) {
  const std::lock_guard lock(mutex_);
  stopLocked(transferId);
}

void FileTransfers::cancelAll() {
  const std::lock_guard lock(mutex_);
  closed_ = true;
  downloads_.clear();
  for (const auto& [id, upload] : uploads_) upload->cancel();
}

void FileTransfers::stopLocked(uint32_t transferId) {
  if (downloads_.erase(transferId) > 0) ended_.insert(transferId);
  for (const auto& [id, upload] : uploads_) {
    if (id == transferId) upload->cancel();
  }
}

void FileTransfers::onChunk(const wire::DataStreamHeader& header, ByteView body) {
  if (waitingChunks_ >= kMaxWaitingChunks) return;
  ++waitingChunks_;
  fileIoQueue_.post([this, header, body = toBytes(body)] {
    processIncomingFileChunk(header, body);
    --waitingChunks_;
  });
}

void FileTransfers::processIncomingFileChunk(const wire::DataStreamHeader& header, ByteView body) {
  const auto chunk = wire::FileChunkData::parse(body);
  if (!chunk) return;
  const std::shared_ptr<FileDownload> download = downloadFor(chunk->transferId);
  if (!download) return;

  if (const std::error_code error = download->write(header, *chunk)) {
    return log_("FileTransfer",
                concat("Write chunk failed transferId=", chunk->transferId, ": ", error.message()));
  }
  sendDataAck(sender_, {.streamId = header.streamId,
                        .window = videoPaused_ ? kWindowWithoutVideo : wire::DataAckPayloadData::kUsualWindow,
                        .ackedSeq = download->expectedSeq(header.streamId)});

  if (!download->isComplete() || !retire(chunk->transferId, download)) return;
  if (const std::error_code error = download->finish()) {
    log_("FileTransfer",
         concat("Finish download failed transferId=", chunk->transferId, ": ", error.message()));
  }
}

std::shared_ptr<FileDownload> FileTransfers::downloadFor(uint32_t transferId) {
  const std::lock_guard lock(mutex_);
  if (const auto known = downloads_.find(transferId); known != downloads_.end()) return known->second;
  if (closed_ || ended_.contains(transferId) || unaskedCount_ >= kMaxUnaskedDownloads) return nullptr;

  ++unaskedCount_;
  return downloads_[transferId] = std::make_shared<FileDownload>(
             FileDownload::Plan{.partFile = privateFolder_ / defaultPartName(transferId), .unasked = true});
}

bool FileTransfers::retire(uint32_t transferId, const std::shared_ptr<FileDownload>& download) {
  const std::lock_guard lock(mutex_);
  const auto entry = downloads_.find(transferId);
  if (entry == downloads_.end() || entry->second != download) return false;
  stopLocked(transferId);
  return true;
}

}  // namespace quorvane::transport
