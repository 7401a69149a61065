#include "base/freed_memory.h"

#include <malloc.h>

namespace quorvane {

void mapLargeBlocksApart() {
  constexpr int kLargeBlock = 1 << 20;
  mallopt(M_MMAP_THRESHOLD, kLargeBlock);
}

void returnFreedMemory() {
  malloc_trim(0);
}

}  // namespace quorvane
