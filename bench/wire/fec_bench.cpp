// Building three parities for a full group, against ISA-L with its tables and buffers made beforehand.
// Both choose their kernels from what the processor offers when they run; the features found and the
// kernel that ran are printed beside the figures.

#include <isa-l/erasure_code.h>

#include "base/random.h"
#include "comparison.h"
#include "figures.h"
#include "wire/gf256.h"
#include "wire/rs_fec.h"

using namespace quorvane;

int main() {
  constexpr int kShards = 12;
  constexpr int kParities = 3;
  constexpr int kShardBytes = 1136;

  std::vector<Bytes> rows(kShards + kParities, Bytes(kShardBytes));
  std::vector<uint8_t*> pointers;
  for (Bytes& row : rows) {
    fillRandom(row);
    pointers.push_back(row.data());
  }
  const std::vector<ByteView> shards(rows.begin(), rows.begin() + kShards);

  Bytes matrix(rows.size() * kShards);
  Bytes tables(32 * kShards * kParities);
  gf_gen_cauchy1_matrix(matrix.data(), kShards + kParities, kShards);
  ec_init_tables(kShards, kParities, &matrix[kShards * kShards], tables.data());

  std::vector<Bytes> parities;
  const bench::Comparison result = bench::compare(
      [&] { parities = wire::HostRsFec::buildParities(shards, kParities); },
      [&] {
        ec_encode_data(kShardBytes, kShards, kParities, tables.data(), pointers.data(), &pointers[kShards]);
      });
  bench::require(std::ranges::equal(ByteView(parities.back()).last(kShardBytes), rows.back()),
                 "the parities differ");

  std::fprintf(stderr, "fec: multiply-add kernel %s; the processor has avx2 %s, avx512bw %s, gfni %s\n",
               std::string(wire::gf256::supportedKernels().back().name).c_str(),
               __builtin_cpu_supports("avx2") ? "yes" : "no",
               __builtin_cpu_supports("avx512bw") ? "yes" : "no",
               __builtin_cpu_supports("gfni") ? "yes" : "no");
  bench::printFigure("fec_group_ns", result.nanoseconds);
  bench::printFigure("fec_vs_isal", result.ratio, bench::atMost(3));
}
