#include "host/session/stream_address.h"

namespace quorvane::host {

bool StreamAddress::followsSealed(uint32_t seq) {
  if (newestSeq_ && static_cast<int32_t>(seq - *newestSeq_) <= 0) return false;
  newestSeq_ = seq;
  return true;
}

}  // namespace quorvane::host
