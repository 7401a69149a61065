/*
 * Cuts an Annex-B buffer at its start codes in one forward scan, returning views into the caller's
 * bytes, which must outlive them.
 */
#include "engine/video/annex_b_split.h"

namespace quorvane::engine {

std::vector<ByteView> splitAnnexB(ByteView annexB) {
  std::vector<ByteView> units;
  const size_t size = annexB.size();
  if (size < 4) return units;
  std::optional<size_t> open;
  size_t position = 0;
  const auto close = [&](size_t end) {
    if (open && end > *open) units.push_back(annexB.subspan(*open, end - *open));
  };
  // For 00 00 01 65 00 00 00 01 41 the codes found at 0 and 4 open units at 3 and 8, giving 65 and
  // 41.
  while (position < size) {
    size_t codeLength = 0;
    if (position + 4 <= size && annexB[position] == 0 && annexB[position + 1] == 0 &&
        annexB[position + 2] == 0 && annexB[position + 3] == 1) {
      codeLength = 4;
    } else if (position + 3 <= size && annexB[position] == 0 && annexB[position + 1] == 0 &&
               annexB[position + 2] == 1) {
      codeLength = 3;
    }
    if (codeLength == 0) {
      ++position;
      continue;
    }
    close(position);
    position += codeLength;
    open = position;
  }
  if (open) close(size);
  return units;
}

}  // namespace quorvane::engine
