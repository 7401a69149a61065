/*
 * Queues a few proposed addresses, the oldest giving way first, until a packet arrives from one of
 * them.
 */
#include "host/session/address_proposals.h"

namespace quorvane::host {

void AddressProposals::propose(const platform::SocketAddress& address) {
  std::erase(proposed_, address);
  if (proposed_.size() == kCapacity) proposed_.pop_front();
  proposed_.push_back(address);
}

bool AddressProposals::isProvedBy(const platform::SocketAddress& from, uint32_t seq) {
  // The signed difference keeps the order across wrap-around: 2 after 0xFFFFFFFF gives 3, which
  // counts as newer.
  if (newestSeq_ && static_cast<int32_t>(seq - *newestSeq_) < 0) return false;
  newestSeq_ = seq;
  return std::erase(proposed_, from) > 0;
}

}  // namespace quorvane::host
