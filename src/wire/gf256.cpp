#include "wire/gf256.h"

#ifdef __x86_64__
#include <immintrin.h>
#endif

namespace quorvane::wire::gf256 {
namespace {

/// Multiplication distributes over a byte's two nibbles, and a table of sixteen products is exactly what
/// one byte shuffle looks up.
struct alignas(32) NibbleProducts {
  uint8_t low[16];
  uint8_t high[16];
};

constexpr auto kProducts = [] {
  std::array<NibbleProducts, 256> products{};
  for (size_t factor = 0; factor < products.size(); ++factor) {
    for (uint8_t nibble = 0; nibble < 16; ++nibble) {
      products[factor].low[nibble] = mul(static_cast<uint8_t>(factor), nibble);
      products[factor].high[nibble] = mul(static_cast<uint8_t>(factor), static_cast<uint8_t>(nibble << 4));
    }
  }
  return products;
}();

/// Multiplying by a constant is linear over the bits of a byte: an 8 x 8 bit matrix, which is what the
/// GFNI affine instruction applies to every byte. Row i, in byte 7 - i, holds bit i of the products of
/// the factor with each single bit.
constexpr auto kBitMatrices = [] {
  std::array<uint64_t, 256> matrices{};
  for (size_t factor = 0; factor < matrices.size(); ++factor) {
    for (int bit = 0; bit < 8; ++bit) {
      uint64_t row = 0;
      for (int input = 0; input < 8; ++input)
        row |= uint64_t{(mul(static_cast<uint8_t>(factor), static_cast<uint8_t>(1U << input)) >> bit) & 1U}
               << input;
      matrices[factor] |= row << (8 * (7 - bit));
    }
  }
  return matrices;
}();

void multiplyAddPortable(uint8_t* sum, uint8_t factor, const uint8_t* source, size_t count) {
  const NibbleProducts& products = kProducts[factor];
  for (size_t i = 0; i < count; ++i) sum[i] ^= products.low[source[i] & 0x0F] ^ products.high[source[i] >> 4];
}

#ifdef __x86_64__

__m128i load16(const uint8_t* bytes) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
}

[[gnu::target("ssse3")]] void multiplyAddSsse3(uint8_t* sum, uint8_t factor, const uint8_t* source,
                                               size_t count) {
  const __m128i low = load16(kProducts[factor].low);
  const __m128i high = load16(kProducts[factor].high);
  const __m128i nibble = _mm_set1_epi8(0x0F);
  size_t i = 0;
  for (; i + 16 <= count; i += 16) {
    const __m128i bytes = load16(source + i);
    const __m128i product =
        _mm_shuffle_epi8(low, bytes & nibble) ^ _mm_shuffle_epi8(high, _mm_srli_epi64(bytes, 4) & nibble);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(sum + i), load16(sum + i) ^ product);
  }
  multiplyAddPortable(sum + i, factor, source + i, count - i);
}

[[gnu::target("avx2")]] void multiplyAddAvx2(uint8_t* sum, uint8_t factor, const uint8_t* source,
                                             size_t count) {
  const __m256i low = _mm256_broadcastsi128_si256(load16(kProducts[factor].low));
  const __m256i high = _mm256_broadcastsi128_si256(load16(kProducts[factor].high));
  const __m256i nibble = _mm256_set1_epi8(0x0F);
  size_t i = 0;
#pragma GCC unroll 4
  for (; i + 32 <= count; i += 32) {
    const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(source + i));
    const __m256i product = _mm256_shuffle_epi8(low, bytes & nibble) ^
                            _mm256_shuffle_epi8(high, _mm256_srli_epi64(bytes, 4) & nibble);
    auto* const target = reinterpret_cast<__m256i*>(sum + i);
    _mm256_storeu_si256(target, _mm256_loadu_si256(target) ^ product);
  }
  // Older instructions stall while the upper halves of the registers are in use.
  _mm256_zeroupper();
  multiplyAddSsse3(sum + i, factor, source + i, count - i);
}

[[gnu::target("avx512f,avx512bw,gfni")]] void multiplyAddGfni(uint8_t* sum, uint8_t factor,
                                                              const uint8_t* source, size_t count) {
  const __m512i matrix = _mm512_set1_epi64(static_cast<long long>(kBitMatrices[factor]));
  size_t i = 0;
#pragma GCC unroll 2
  for (; i + 64 <= count; i += 64) {
    const __m512i product = _mm512_gf2p8affine_epi64_epi8(_mm512_loadu_si512(source + i), matrix, 0);
    _mm512_storeu_si512(sum + i, _mm512_xor_si512(_mm512_loadu_si512(sum + i), product));
  }
  if (i < count) {
    // The tail in one masked step: bytes past the end are neither read nor written.
    const __mmask64 tail = (uint64_t{1} << (count - i)) - 1;
    const __m512i product =
        _mm512_gf2p8affine_epi64_epi8(_mm512_maskz_loadu_epi8(tail, source + i), matrix, 0);
    _mm512_mask_storeu_epi8(sum + i, tail, _mm512_xor_si512(_mm512_maskz_loadu_epi8(tail, sum + i), product));
  }
  _mm256_zeroupper();
}

#endif

}  // namespace

std::vector<Kernel> supportedKernels() {
  std::vector<Kernel> kernels{{"portable", multiplyAddPortable}};
#ifdef __x86_64__
  if (__builtin_cpu_supports("ssse3")) kernels.push_back({"ssse3", multiplyAddSsse3});
  if (__builtin_cpu_supports("avx2")) kernels.push_back({"avx2", multiplyAddAvx2});
  if (__builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("gfni"))
    kernels.push_back({"avx512-gfni", multiplyAddGfni});
#endif
  return kernels;
}

void multiplyAdd(ByteSpan sum, uint8_t factor, ByteView source) {
  static const Kernel fastest = supportedKernels().back();
  fastest.run(sum.data(), factor, source.data(), std::min(sum.size(), source.size()));
}

}  // namespace quorvane::wire::gf256
