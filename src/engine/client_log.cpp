/*
 * Keeps each line in a bounded deque and in a file, under separate mutexes that are never held
 * together, so `read` does not wait for the disk.
 */
#include "engine/client_log.h"

#include <QSaveFile>
#include <fstream>

#include "base/log.h"

namespace quorvane::engine {

ClientLog::ClientLog(std::filesystem::path file) : file_(std::move(file)) {}

void ClientLog::append(std::string_view tag, std::string_view message) {
  const std::string line = formatLogLine(tag, message);
  {
    const std::lock_guard lock(linesMutex_);
    lines_.push_back(line);
    while (lines_.size() > kMaxLines) lines_.pop_front();
  }
  const std::lock_guard lock(fileMutex_);
  // Opened anew for each line, so a line written after `clear` has replaced the file goes to the
  // new one.
  std::ofstream(file_, std::ios::binary | std::ios::app) << line << '\n';
}

QString ClientLog::read() const {
  const std::lock_guard lock(linesMutex_);
  QString joined;
  for (size_t i = 0; i < lines_.size(); ++i) {
    if (i > 0) joined += QLatin1Char('\n');
    joined += QString::fromStdString(lines_[i]);
  }
  return joined;
}

void ClientLog::clear() {
  {
    const std::lock_guard lock(linesMutex_);
    lines_.clear();
  }
  const std::lock_guard lock(fileMutex_);
  QSaveFile emptied(QString::fromStdString(file_.string()));
  // Committing with nothing written replaces the old file by an empty one.
  if (emptied.open(QIODevice::WriteOnly)) emptied.commit();
}

}  // namespace quorvane::engine
