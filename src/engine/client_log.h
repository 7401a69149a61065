#pragma once

#include <QString>
#include <deque>
#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>

namespace quorvane::engine {

/// The native side's log: the newest lines in memory, and every line appended to a file that lives
/// across launches. Any thread.
class ClientLog {
 public:
  static constexpr size_t kMaxLines = 800;

  explicit ClientLog(std::filesystem::path file);

  void append(std::string_view tag, std::string_view message);
  /// The kept lines, oldest first, joined by line feeds.
  [[nodiscard]] QString read() const;
  /// Empties the kept lines and the file.
  void clear();

  [[nodiscard]] const std::filesystem::path& file() const { return file_; }

 private:
  const std::filesystem::path file_;
  mutable std::mutex linesMutex_;
  std::deque<std::string> lines_;
  std::mutex fileMutex_;  ///< Keeps two lines from mixing in the file, without holding up the ring.
};

}  // namespace quorvane::engine
