#include "host/process/host_logger.h"

#include <fstream>

namespace quorvane::host {
namespace {

constexpr uintmax_t kLargestKeptFile = 2 * 1024 * 1024;

}  // namespace

HostLogger::HostLogger(std::filesystem::path file, std::ostream& console)
    : file_(std::move(file)), console_(console) {
  std::error_code error;
  const uintmax_t size = std::filesystem::file_size(file_, error);
  if (!error && size > kLargestKeptFile) std::filesystem::remove(file_, error);
}

void HostLogger::log(std::string_view tag, std::string_view message) {
  const std::string line = formatLogLine(tag, message) + '\n';
  const std::lock_guard lock(mutex_);
  console_ << line << std::flush;
  // Opened for each line, so that the log carries on after somebody deletes the file.
  std::ofstream(file_, std::ios::app) << line;
}

}  // namespace quorvane::host
