#include "transport/streams/file_download.h"

#include <fcntl.h>
#include <sys/stat.h>

namespace quorvane::transport {
namespace {

using wire::DataStreamHeader;

constexpr uint64_t kMaxFileSize = INT64_MAX;
/// Bounds what a peer that scatters its chunks can make us remember.
constexpr size_t kMaxPieces = 1 << 16;

std::error_code lastError() {
  return {errno, std::generic_category()};
}

/// The header's field is too narrow for a large file, and a sender may leave it empty.
bool announcesExactSize(const DataStreamHeader& header) {
  return header.totalLength != 0 && header.totalLength != UINT32_MAX;
}

/// Refuses a folder that somebody else has prepared.
std::error_code makePrivateFolder(const std::filesystem::path& folder) {
  std::error_code ignored;
  std::filesystem::create_directories(folder.parent_path(), ignored);
  if (::mkdir(folder.c_str(), S_IRWXU) != 0 && errno != EEXIST) return lastError();

  struct stat status {};
  if (::lstat(folder.c_str(), &status) != 0) return lastError();
  if (!S_ISDIR(status.st_mode) || status.st_uid != ::geteuid()) {
    return std::make_error_code(std::errc::permission_denied);
  }
  return ::chmod(folder.c_str(), S_IRWXU) == 0 ? std::error_code() : lastError();
}

std::error_code writeAt(const UniqueFd& file, uint64_t offset, ByteView data) {
  while (!data.empty()) {
    const ssize_t count = ::pwrite(file.get(), data.data(), data.size(), static_cast<off_t>(offset));
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) return lastError();
    offset += static_cast<size_t>(count);
    data = data.subspan(static_cast<size_t>(count));
  }
  return {};
}

}  // namespace

std::error_code FileDownload::write(const DataStreamHeader& header, const wire::FileChunkData& chunk) {
  if (!size_ && (plan_.unasked || announcesExactSize(header))) {
    size_ = std::max<uint64_t>(plan_.expectedSize, header.totalLength);
  }
  const uint64_t limit = std::min(size_.value_or(kMaxFileSize), kMaxFileSize);
  if (chunk.offset > limit || chunk.data.size() > limit - chunk.offset) {
    return std::make_error_code(std::errc::file_too_large);
  }
  if (written_.pieceCount() >= kMaxPieces && chunk.offset > written_.wholeUpTo()) {
    return std::make_error_code(std::errc::no_buffer_space);
  }

  if (const std::error_code error = open()) return error;
  if (const std::error_code error = writeAt(file_, chunk.offset, chunk.data)) return error;

  const uint64_t end = chunk.offset + chunk.data.size();
  written_.add(chunk.offset, end);
  if (!size_ && header.has(DataStreamHeader::kLastChunk)) size_ = std::max(plan_.expectedSize, end);
  uint32_t& expected = expectedSeqByStream_[header.streamId];
  expected = std::max(expected, header.seq + 1);
  return {};
}

std::error_code FileDownload::open() {
  if (file_) return {};
  if (plan_.destination.empty()) {
    if (const std::error_code error = makePrivateFolder(plan_.partFile.parent_path())) return error;
  }
  file_ =
      UniqueFd(::open(plan_.partFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666));
  return file_ ? std::error_code() : lastError();
}

std::error_code FileDownload::finish() {
  const UniqueFd file = std::move(file_);
  if (::ftruncate(file.get(), static_cast<off_t>(*size_)) != 0) return lastError();
  if (plan_.destination.empty()) return {};

  // The bytes must be on the disk before the name is, or a power cut could cost both versions.
  if (::fdatasync(file.get()) != 0) return lastError();
  std::error_code error;
  std::filesystem::rename(plan_.partFile, plan_.destination, error);
  return error;
}

}  // namespace quorvane::transport
