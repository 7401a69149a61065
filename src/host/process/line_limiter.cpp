#include "host/process/line_limiter.h"

#include "base/text.h"

namespace quorvane::host {
namespace {

constexpr Micros kWindow = 1s;

}  // namespace

size_t LineLimiter::Hash::operator()(const Line& line) const {
  const std::hash<std::string> hash;
  return hash(line.tag) * 31 + hash(line.message);
}

std::vector<LineLimiter::Line> LineLimiter::admit(const Line& line, Instant now) {
  std::vector<Line> out;
  closeWindows(now, out);
  const auto found = windows_.find(line);
  if (found == windows_.end()) {
    if (windows_.size() < kMaxTracked) windows_.emplace(line, Window{.end = now + kWindow, .passed = 1});
    out.push_back(line);
  } else if (found->second.passed < kPerSecond) {
    ++found->second.passed;
    out.push_back(line);
  } else {
    ++found->second.held;
  }
  return out;
}

void LineLimiter::closeWindows(Instant now, std::vector<Line>& out) {
  std::erase_if(windows_, [&](const auto& entry) {
    const auto& [line, window] = entry;
    if (now < window.end) return false;
    if (window.held > 0)
      out.push_back({line.tag, concat(line.message, " (repeated ", window.held, " more times)")});
    return true;
  });
}

}  // namespace quorvane::host
