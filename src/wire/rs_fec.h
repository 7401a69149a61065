#pragma once

#include <map>
#include <optional>

#include "base/bytes.h"

// Forward error correction for a group of video fragments: a Reed-Solomon code over GF(256) with a
// Cauchy matrix, so any m parities rebuild any m lost fragments. Lengths are coded along with the data.
//
//   "RS" | shard count | parity index | length parity (2 bytes) | data parity (the longest shard's length)

namespace quorvane::wire {

inline constexpr size_t kMaxFecShards = 16;
inline constexpr int kMaxFecParities = 6;

/// A fragment's whole payload, or nothing while it is missing.
using ShardSlot = std::optional<Bytes>;
/// A group's parity records by parity index.
using ParityTable = std::map<uint8_t, Bytes>;

/// The sender's side. Any thread.
struct HostRsFec {
  /// At most `kMaxFecParities` records, in index order. None for an empty or oversized group.
  [[nodiscard]] static std::vector<Bytes> buildParities(std::span<const ByteView> shards, int parityCount);
};

/// The receiver's side. Any thread.
struct RsFec {
  /// Anything else is taken as a single XOR parity.
  [[nodiscard]] static bool isRsPacket(ByteView parity);
  /// Where a parity belongs in its group's `ParityTable`.
  [[nodiscard]] static uint8_t parityIndex(ByteView parity);

  /// Fills every missing slot and returns how many there were, or returns 0 and changes nothing.
  static size_t recoverBlock(std::span<ShardSlot> group, const ParityTable& parities);
  /// The group's one missing shard, from the XOR of all lengths (2 bytes) and of all shards.
  [[nodiscard]] static std::optional<Bytes> recoverXorSingle(std::span<const ShardSlot> group,
                                                             ByteView parity);
};

}  // namespace quorvane::wire
