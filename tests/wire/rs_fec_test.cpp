#include "wire/rs_fec.h"

#include <gtest/gtest.h>
#include <isa-l/erasure_code.h>

#include <bit>
#include <random>

#include "wire/gf256.h"

namespace quorvane::wire {
namespace {

using Group = std::vector<ShardSlot>;

Bytes noise(size_t size, size_t seed) {
  std::mt19937 random(static_cast<uint32_t>(seed));
  Bytes bytes(size);
  std::ranges::generate(bytes, [&] { return static_cast<uint8_t>(random()); });
  return bytes;
}

Group groupOf(const std::vector<size_t>& sizes) {
  Group group;
  for (const size_t size : sizes) group.emplace_back(noise(size, group.size()));
  return group;
}

ParityTable paritiesOf(const Group& group, int count) {
  std::vector<ByteView> shards;
  for (const ShardSlot& shard : group) shards.emplace_back(*shard);
  ParityTable table;
  for (const Bytes& parity : HostRsFec::buildParities(shards, count))
    table[RsFec::parityIndex(parity)] = parity;
  return table;
}

Group without(Group group, unsigned lostMask) {
  for (size_t i = 0; i < group.size(); ++i) {
    if (lostMask >> i & 1) group[i].reset();
  }
  return group;
}

TEST(Gf256, EveryKernelMultipliesAsIsalDoesAtAnyLengthAndAlignment) {
  for (const gf256::Kernel& kernel : gf256::supportedKernels()) {
    for (size_t round = 0; round < 512; ++round) {
      const auto factor = static_cast<uint8_t>(round);
      const size_t start = round % 7;
      const size_t count = round;
      const Bytes source = noise(start + count, round);
      Bytes sum = noise(start + count + 64, round + 1);
      Bytes expected = sum;
      for (size_t i = start; i < start + count; ++i) expected[i] ^= gf_mul(factor, source[i]);

      kernel.run(sum.data() + start, factor, source.data() + start, count);
      ASSERT_EQ(sum, expected) << kernel.name << " in round " << round;
    }
  }
}

TEST(Gf256, GivesTheWorkedExamples) {
  EXPECT_EQ(gf256::kTables.exp[8], 0x1D);
  EXPECT_EQ(gf256::mul(3, 7), 0x09);
  EXPECT_EQ(gf256::inv(2), 0x8E);

  // With one unit shard among zeros, parity 0 of three one-byte shards is that shard's coefficient.
  const uint8_t coefficients[] = {0xF4, 0x8E, 0x01};
  for (size_t unit = 0; unit < 3; ++unit) {
    Group group(3, Bytes{0});
    group[unit] = Bytes{1};
    EXPECT_EQ(paritiesOf(group, 1).at(0), (Bytes{'R', 'S', 3, 0, 0, 0xF4 ^ 0x8E ^ 0x01, coefficients[unit]}))
        << "shard " << unit;
  }
}

TEST(RsFec, ParitiesMatchIsalWithItsOwnCauchyMatrix) {
  constexpr int kRowBytes = 2 + 1136;
  for (size_t k = 1; k <= kMaxFecShards; ++k) {
    std::vector<size_t> sizes;
    for (size_t i = 0; i < k; ++i) sizes.push_back(1136 - 71 * i);
    const Group group = groupOf(sizes);

    std::vector<Bytes> rows(k + kMaxFecParities, Bytes(kRowBytes));
    for (size_t i = 0; i < k; ++i) ByteWriter(rows[i]).u16(static_cast<uint16_t>(sizes[i])).bytes(*group[i]);
    std::vector<uint8_t*> pointers;
    for (Bytes& row : rows) pointers.push_back(row.data());
    const int shards = static_cast<int>(k);
    Bytes matrix(rows.size() * k);
    Bytes tables(32 * k * kMaxFecParities);
    gf_gen_cauchy1_matrix(matrix.data(), shards + kMaxFecParities, shards);
    ec_init_tables(shards, kMaxFecParities, &matrix[k * k], tables.data());
    ec_encode_data(kRowBytes, shards, kMaxFecParities, tables.data(), pointers.data(), &pointers[k]);

    const ParityTable parities = paritiesOf(group, kMaxFecParities);
    for (uint8_t j = 0; j < kMaxFecParities; ++j) {
      Bytes expected{'R', 'S', static_cast<uint8_t>(k), j};
      expected.insert(expected.end(), rows[k + j].begin(), rows[k + j].end());
      EXPECT_EQ(parities.at(j), expected) << "parity " << int{j} << " of " << k << " shards";
    }
  }
}

TEST(RsFec, BuildsOnlyWhatTheFormatAllows) {
  EXPECT_TRUE(paritiesOf({}, 1).empty());
  EXPECT_TRUE(paritiesOf(Group(17, Bytes{1}), 1).empty());
  EXPECT_TRUE(paritiesOf(groupOf({0, 0}), 1).empty());
  EXPECT_TRUE(paritiesOf(groupOf({10}), 0).empty());
  EXPECT_EQ(paritiesOf(groupOf({10}), 9).size(), 6U);
  EXPECT_EQ(paritiesOf({Bytes{7, 8, 9}}, 1).at(0), (Bytes{'R', 'S', 1, 0, 0, 3, 7, 8, 9}));
}

TEST(RsFec, AnyLostShardsComeBackFromAnyEqualNumberOfParities) {
  for (const std::vector<size_t>& sizes :
       {std::vector<size_t>{1136, 1136, 700, 1, 0, 255, 256, 33}, {1136, 1136, 700}, {700}}) {
    const Group whole = groupOf(sizes);
    const ParityTable all = paritiesOf(whole, kMaxFecParities);
    for (const auto& [index, parity] : all) ASSERT_EQ(parity.size(), 6 + sizes.front());
    for (unsigned keptMask = 1; keptMask < 1U << all.size(); ++keptMask) {
      ParityTable kept = all;
      std::erase_if(kept, [&](const auto& entry) { return (keptMask >> entry.first & 1) == 0; });
      for (unsigned lostMask = 1; lostMask < 1U << whole.size(); ++lostMask) {
        if (std::popcount(lostMask) != std::popcount(keptMask)) continue;
        Group group = without(whole, lostMask);
        ASSERT_EQ(RsFec::recoverBlock(group, kept), kept.size()) << lostMask << " from " << keptMask;
        ASSERT_EQ(group, whole) << lostMask << " from " << keptMask;
      }
    }
  }
}

TEST(RsFec, SkipsUnusableParitiesForLaterOnes) {
  const Group whole = groupOf(std::vector<size_t>(kMaxFecShards, 2048));
  ParityTable parities = paritiesOf(whole, 3);
  parities[0].resize(5);
  Group group = without(whole, 0x8001);
  EXPECT_EQ(RsFec::recoverBlock(group, parities), 2U);
  EXPECT_EQ(group, whole);
}

TEST(RsFec, AFailedRecoveryChangesNothing) {
  const Group whole = groupOf({100, 100, 60});
  const ParityTable good = paritiesOf(whole, 2);
  // The first row solves to a possible length and the second to an impossible one.
  ParityTable forged = paritiesOf(groupOf({10, 300, 60}), 2);
  for (auto& [index, parity] : forged) parity.resize(106);

  const struct {
    const char* what;
    unsigned lostMask;
    ParityTable parities;
  } cases[] = {
      {"nothing missing", 0b000, good},
      {"too few parities", 0b111, good},
      {"no parities", 0b001, {}},
      {"another group size", 0b001, paritiesOf(groupOf({100, 100}), 2)},
      {"filed under another index", 0b001, {{1, good.at(0)}}},
      {"oversized rows", 0b001, paritiesOf(groupOf({2049, 100, 60}), 1)},
      {"singular matrix", 0b001, {{253, {'R', 'S', 3, 253, 0, 0}}}},
      {"impossible length", 0b011, forged},
  };
  for (const auto& [what, lostMask, parities] : cases) {
    Group group = without(whole, lostMask);
    EXPECT_EQ(RsFec::recoverBlock(group, parities), 0U) << what;
    EXPECT_EQ(group, without(whole, lostMask)) << what;
  }
}

TEST(RsFec, XorFormRebuildsOneShardOfAPlausibleLength) {
  const Group whole{Bytes{1, 2, 3, 4, 5, 6}, Bytes{16, 32, 48, 64, 80}};
  const Bytes parity{0, 6 ^ 5, 17, 34, 51, 68, 85, 6};
  EXPECT_EQ(RsFec::recoverXorSingle(without(whole, 0b01), parity), whole[0]);
  EXPECT_EQ(RsFec::recoverXorSingle(without(whole, 0b10), parity), whole[1]);
  EXPECT_FALSE(RsFec::recoverXorSingle(whole, parity));
  EXPECT_FALSE(RsFec::recoverXorSingle(without(whole, 0b11), parity));
  for (const Bytes& bad : {Bytes{0}, Bytes{0, 3}, Bytes{0, 5 ^ 4, 1, 2, 3, 4, 5}}) {
    EXPECT_FALSE(RsFec::recoverXorSingle(without(whole, 0b01), bad));
  }
  EXPECT_EQ(RsFec::parityIndex(parity), 0);
  EXPECT_FALSE(RsFec::isRsPacket(asBytes("RS123")));
}

}  // namespace
}  // namespace quorvane::wire
