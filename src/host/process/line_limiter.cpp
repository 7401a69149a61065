#include "host/process/line_limiter.h"

#include <cctype>

#include "base/text.h"

namespace quorvane::host {
namespace {

constexpr Micros kWindow = 1s;

/// The line with each run of digits in it written as one '#'.
std::string withoutFigures(std::string_view message) {
  std::string kind;
  for (size_t i = 0; i < message.size(); ++i) {
    const bool digit = std::isdigit(static_cast<unsigned char>(message[i])) != 0;
    if (!digit) {
      kind += message[i];
    } else if (i == 0 || std::isdigit(static_cast<unsigned char>(message[i - 1])) == 0) {
      kind += '#';
    }
  }
  return kind;
}

}  // namespace

size_t LineLimiter::Hash::operator()(const Line& line) const {
  const std::hash<std::string> hash;
  return hash(line.tag) * 31 + hash(line.message);
}

std::vector<LineLimiter::Line> LineLimiter::admit(const Line& line, Instant now) {
  std::vector<Line> out;
  closeWindows(now, out);
  Line kind{line.tag, withoutFigures(line.message)};
  const auto found = windows_.find(kind);
  if (found == windows_.end()) {
    if (windows_.size() < kMaxTracked)
      windows_.emplace(std::move(kind), Window{.first = line.message, .end = now + kWindow, .passed = 1});
    out.push_back(line);
  } else if (Window& window = found->second; window.passed < kPerSecond) {
    ++window.passed;
    out.push_back(line);
  } else {
    ++window.held;
    window.allAlike = window.allAlike && line.message == window.first;
  }
  return out;
}

void LineLimiter::closeWindows(Instant now, std::vector<Line>& out) {
  std::erase_if(windows_, [&](const auto& entry) {
    const auto& [kind, window] = entry;
    if (now < window.end) return false;
    if (window.held > 0) {
      out.push_back({kind.tag, window.allAlike
                                   ? concat(window.first, " (repeated ", window.held, " more times)")
                                   : concat(window.first, " (and ", window.held, " more like it)")});
    }
    return true;
  });
}

}  // namespace quorvane::host
