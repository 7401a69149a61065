#include "host/process/host_logger.h"

#include <fstream>

namespace quorvane::host {
namespace {

constexpr uintmax_t kLargestKeptFile = 2 * 1024 * 1024;

}  // namespace

HostLogger::HostLogger(std::filesystem::path file, std::ostream& console, Clock clock)
    : file_(std::move(file)), console_(console), clock_(std::move(clock)) {
  std::error_code error;
  const uintmax_t size = std::filesystem::file_size(file_, error);
  if (!error && size > kLargestKeptFile) std::filesystem::remove(file_, error);
}

void HostLogger::log(std::string_view tag, std::string_view message) {
  const Instant now = clock_();
  const std::lock_guard lock(mutex_);
  std::string text;
  for (const auto& [admittedTag, admitted] : limiter_.admit({std::string(tag), std::string(message)}, now)) {
    text += formatLogLine(admittedTag, admitted) + '\n';
  }
  if (text.empty()) return;
  console_ << text << std::flush;
  // Opened for each line, so that the log carries on after somebody deletes the file.
  std::ofstream(file_, std::ios::app) << text;
}

}  // namespace quorvane::host
