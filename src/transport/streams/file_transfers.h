#pragma once

#include <atomic>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <set>

#include "base/log.h"
#include "base/serial_queue.h"
#include "transport/receive/packet_sender.h"
#include "wire/data_stream.h"

namespace quorvane::transport {

struct FileTransferRequest {
  uint32_t transferId = 0;
  std::string op;         ///< "upload" (or "push") or "download", in any letter case.
  std::string localPath;  ///< The file to send, or where a download goes (may be empty).
  uint64_t size = 0;      ///< 0 when it is not known.
  int64_t lanes = 1;
};

class FileDownload;
class FileUpload;

/// One connection's uploads and downloads. Any thread may call it; files are written on a queue of
/// its own, and each upload has a thread.
class FileTransfers {
 public:
  FileTransfers(PacketSender& sender, std::filesystem::path privateFolder, LogSink log);
  ~FileTransfers();

  /// Replaces a transfer with the same id. False for id 0, an unknown operation or a missing file.
  /// The caller checks that the session is connected.
  bool start(const FileTransferRequest& request);
  /// What was downloaded so far stays in its partial file.
  void cancel(uint32_t transferId);
  /// The connection has ended: cancels everything, and takes nothing new.
  void cancelAll();

  /// Files may use more of the path while the video is paused.
  void setVideoPaused(bool paused) { videoPaused_ = paused; }
  void onChunk(const wire::DataStreamHeader& header, ByteView body);

 private:
  bool startUpload(const FileTransferRequest& request);
  bool startDownload(const FileTransferRequest& request);
  void stopLocked(uint32_t transferId);
  void processIncomingFileChunk(const wire::DataStreamHeader& header, ByteView body);
  std::shared_ptr<FileDownload> downloadFor(uint32_t transferId);
  /// False when the download was cancelled or replaced meanwhile.
  bool retire(uint32_t transferId, const std::shared_ptr<FileDownload>& download);

  PacketSender& sender_;
  std::filesystem::path privateFolder_;
  LogSink log_;
  std::atomic<bool> videoPaused_ = false;
  std::atomic<size_t> waitingChunks_ = 0;

  std::mutex mutex_;
  bool closed_ = false;
  std::map<uint32_t, std::shared_ptr<FileDownload>> downloads_;
  std::multimap<uint32_t, std::unique_ptr<FileUpload>> uploads_;  ///< Kept until their threads end.
  std::set<uint32_t> ended_;  ///< Chunks still on their way must not start these again.
  size_t unaskedCount_ = 0;

  SerialQueue fileIoQueue_{"com.quorvane.fileio"};
};

}  // namespace quorvane::transport
