#pragma once

#include <algorithm>
#include <cstdint>
#include <map>

namespace quorvane::transport {

/// Which bytes of a file have arrived, whatever their order and however often.
class ByteRanges {
 public:
  void add(uint64_t begin, uint64_t end) {
    auto next = ranges_.upper_bound(begin);
    if (next != ranges_.begin() && std::prev(next)->second >= begin) begin = (--next)->first;
    for (; next != ranges_.end() && next->first <= end; next = ranges_.erase(next))
      end = std::max(end, next->second);
    ranges_.emplace(begin, end);
  }

  /// How far the file is whole from its start.
  [[nodiscard]] uint64_t wholeUpTo() const {
    const auto first = ranges_.find(0);
    return first == ranges_.end() ? 0 : first->second;
  }
  [[nodiscard]] size_t pieceCount() const { return ranges_.size(); }

 private:
  std::map<uint64_t, uint64_t> ranges_;  ///< Begin to end; no two touch.
};

}  // namespace quorvane::transport
