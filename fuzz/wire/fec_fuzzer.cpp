// The input describes a group and its losses. Genuine parities must bring it back exactly; forged ones
// may give rubbish, but only in the missing slots, and in all of them or none.

#include "invariant.h"
#include "wire/rs_fec.h"

using namespace quorvane;
using namespace quorvane::wire;
using fuzz::invariant;

namespace {

using Group = std::vector<ShardSlot>;

// A length byte, then that many bytes or as many as are left. The piece may be empty, but a call
// on input that is not used up takes at least the length byte, which ends the loop over forged
// parities.
ByteView takePiece(ByteReader& input) {
  const size_t wanted = input.u8();
  return input.take(std::min(wanted, input.remaining()));
}

size_t missingIn(const Group& group) {
  return static_cast<size_t>(std::count(group.begin(), group.end(), std::nullopt));
}

// Takes the group by value, since recoverBlock fills the slots in place and the caller needs the
// losses again.
void recoverFromGenuine(Group group, std::span<const ByteView> shards, const ParityTable& parities) {
  const size_t missing = missingIn(group);
  const size_t rebuilt = RsFec::recoverBlock(group, parities);
  // With three parities, two losses must give 2 and four must give 0: there is no partial
  // recovery.
  invariant(rebuilt == (missing <= parities.size() ? missing : 0));
  // Slots may stay empty only where recovery was impossible; a filled one must match in length as
  // well as in content.
  for (size_t i = 0; i < group.size(); ++i) invariant(!group[i] || std::ranges::equal(*group[i], shards[i]));
}

void recoverFromForged(const Group& received, const ParityTable& parities) {
  Group group = received;
  const size_t rebuilt = RsFec::recoverBlock(group, parities);
  // If nothing was missing, the count must be 0 and the group unchanged, which the first case
  // covers.
  invariant(rebuilt == 0 ? group == received : rebuilt == missingIn(received) && missingIn(group) == 0);
  for (size_t i = 0; i < group.size(); ++i) invariant(!received[i] || group[i] == received[i]);

  for (const auto& [index, parity] : parities) {
    const ShardSlot shard = RsFec::recoverXorSingle(received, parity);
    invariant(!shard || shard->size() < parity.size());
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ByteReader input({data, size});
  // The remainder runs from 0 to one above the limit, so empty and oversized groups are both
  // tried; the parity count is drawn the same way.
  std::vector<ByteView> shards(input.u8() % (kMaxFecShards + 2));
  // A set bit loses the shard of that index: a mask of 5 loses shards 0 and 2.
  const uint32_t lostMask = input.u16();
  const int parityCount = input.u8() % (kMaxFecParities + 2);

  Group received(shards.size());
  for (size_t i = 0; i < shards.size(); ++i) {
    shards[i] = takePiece(input);
    if ((lostMask >> i & 1) == 0) received[i] = toBytes(shards[i]);
  }

  ParityTable parities;
  for (const Bytes& parity : HostRsFec::buildParities(shards, parityCount)) {
    parities[RsFec::parityIndex(parity)] = parity;
  }
  recoverFromGenuine(received, shards, parities);

  while (input.remaining() > 0) {
    const ByteView forged = takePiece(input);
    // A forged parity replaces a genuine one of the same index, so the table may mix both. This is
    // why the genuine recovery is checked first.
    parities[RsFec::parityIndex(forged)] = toBytes(forged);
  }
  recoverFromForged(received, parities);
  return 0;
}
