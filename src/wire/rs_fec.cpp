#include "wire/rs_fec.h"

#include "wire/gf256.h"

namespace quorvane::wire {
namespace {

constexpr std::string_view kMagic = "RS";
constexpr size_t kShardCountOffset = 2;
constexpr size_t kIndexOffset = 3;

// A row is what the code works on: a length, then data padded with zeros.
constexpr size_t kRowOffset = 4;
constexpr size_t kLengthBytes = 2;
constexpr size_t kMaxRowBytes = kLengthBytes + 2048;

/// A video sub-header and one byte.
constexpr size_t kMinXorShardBytes = 5;

/// The Cauchy matrix. Only a forged parity index can meet a shard's, and that shard then counts for nothing.
uint8_t coefficient(size_t shardCount, size_t parityIndex, size_t shardIndex) {
  const auto difference = static_cast<uint8_t>((shardCount + parityIndex) ^ shardIndex);
  return difference == 0 ? 0 : gf256::inv(difference);
}

/// Adding is its own inverse, so this also takes a shard out of a row.
void addShard(ByteSpan row, uint8_t factor, ByteView shard) {
  row[0] ^= gf256::mul(factor, static_cast<uint8_t>(shard.size() >> 8));
  row[1] ^= gf256::mul(factor, static_cast<uint8_t>(shard.size()));
  gf256::multiplyAdd(row.subspan(kLengthBytes), factor, shard);
}

ShardSlot shardOfRow(ByteView row) {
  ByteReader reader(row);
  const ByteView shard = reader.take(reader.u16());
  return reader.ok() ? ShardSlot(toBytes(shard)) : std::nullopt;
}

std::vector<size_t> missingSlots(std::span<const ShardSlot> group) {
  std::vector<size_t> missing;
  for (size_t i = 0; i < group.size(); ++i) {
    if (!group[i]) missing.push_back(i);
  }
  return missing;
}

std::vector<ByteView> usableParities(const ParityTable& parities, size_t shardCount, size_t wanted) {
  std::vector<ByteView> usable;
  for (const auto& [index, parity] : parities) {
    if (usable.size() == wanted) break;
    if (RsFec::isRsPacket(parity) && parity[kShardCountOffset] == shardCount &&
        parity[kIndexOffset] == index) {
      usable.emplace_back(parity);
    }
  }
  return usable;
}

/// One row of the augmented matrix: the factor of each missing shard, then the sum that they make.
Bytes equationOf(ByteView parity, std::span<const ShardSlot> group, std::span<const size_t> missing,
                 size_t rowBytes) {
  const auto factorOf = [&](size_t shard) { return coefficient(group.size(), parity[kIndexOffset], shard); };
  Bytes equation(missing.size() + rowBytes);
  std::ranges::transform(missing, equation.begin(), factorOf);

  const ByteSpan row = ByteSpan(equation).last(rowBytes);
  std::ranges::copy(parity.subspan(kRowOffset), row.begin());
  for (size_t i = 0; i < group.size(); ++i) {
    if (group[i]) addShard(row, factorOf(i), *group[i]);
  }
  return equation;
}

/// Gauss-Jordan elimination, after which equation i ends in the row of unknown i. False when singular.
bool solve(std::span<Bytes> equations) {
  for (size_t column = 0; column < equations.size(); ++column) {
    const auto unsolved = equations.subspan(column);
    const auto found = std::ranges::find_if(unsolved, [&](const Bytes& each) { return each[column] != 0; });
    if (found == unsolved.end()) return false;

    Bytes pivot(found->size());
    gf256::multiplyAdd(pivot, gf256::inv((*found)[column]), *found);
    found->swap(equations[column]);
    for (size_t other = 0; other < equations.size(); ++other) {
      if (other != column) gf256::multiplyAdd(equations[other], equations[other][column], pivot);
    }
    equations[column] = std::move(pivot);
  }
  return true;
}

size_t longest(std::span<const ByteView> pieces) {
  return std::ranges::max(pieces, {}, &ByteView::size).size();
}

}  // namespace

std::vector<Bytes> HostRsFec::buildParities(std::span<const ByteView> shards, int parityCount) {
  if (shards.empty() || shards.size() > kMaxFecShards || parityCount < 1) return {};
  const size_t dataBytes = longest(shards);
  if (dataBytes == 0) return {};

  std::vector<Bytes> parities(static_cast<size_t>(std::min(parityCount, kMaxFecParities)));
  for (size_t index = 0; index < parities.size(); ++index) {
    Bytes& parity = parities[index];
    parity.resize(kRowOffset + kLengthBytes + dataBytes);
    ByteWriter(parity)
        .bytes(asBytes(kMagic))
        .u8(static_cast<uint8_t>(shards.size()))
        .u8(static_cast<uint8_t>(index));
    for (size_t i = 0; i < shards.size(); ++i) {
      addShard(ByteSpan(parity).subspan(kRowOffset), coefficient(shards.size(), index, i), shards[i]);
    }
  }
  return parities;
}

bool RsFec::isRsPacket(ByteView parity) {
  return parity.size() >= kRowOffset + kLengthBytes && asText(parity).starts_with(kMagic);
}

uint8_t RsFec::parityIndex(ByteView parity) {
  return isRsPacket(parity) ? parity[kIndexOffset] : 0;
}

size_t RsFec::recoverBlock(std::span<ShardSlot> group, const ParityTable& parities) {
  if (group.size() > kMaxFecShards) return 0;
  const std::vector<size_t> missing = missingSlots(group);
  const std::vector<ByteView> usable = usableParities(parities, group.size(), missing.size());
  if (missing.empty() || usable.size() < missing.size()) return 0;
  const size_t rowBytes = longest(usable) - kRowOffset;
  if (rowBytes > kMaxRowBytes) return 0;

  std::vector<Bytes> equations;
  for (const ByteView parity : usable) equations.push_back(equationOf(parity, group, missing, rowBytes));
  if (!solve(equations)) return 0;

  // One impossible length discredits every row, so nothing is stored until all have been read.
  std::array<ShardSlot, kMaxFecShards> rebuilt;
  for (size_t i = 0; i < missing.size(); ++i) {
    rebuilt[i] = shardOfRow(ByteView(equations[i]).last(rowBytes));
    if (!rebuilt[i]) return 0;
  }
  for (size_t i = 0; i < missing.size(); ++i) group[missing[i]] = std::move(rebuilt[i]);
  return missing.size();
}

std::optional<Bytes> RsFec::recoverXorSingle(std::span<const ShardSlot> group, ByteView parity) {
  if (parity.size() < kLengthBytes || missingSlots(group).size() != 1) return std::nullopt;
  Bytes row = toBytes(parity);
  for (const ShardSlot& shard : group) {
    if (shard) addShard(row, 1, *shard);
  }
  ShardSlot shard = shardOfRow(row);
  if (shard && shard->size() < kMinXorShardBytes) return std::nullopt;
  return shard;
}

}  // namespace quorvane::wire
