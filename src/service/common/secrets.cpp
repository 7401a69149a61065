/*
 * Makes random tokens, and the hashes that stand in for tokens and passwords. A password check
 * repeats the scrypt hash with the salt found in the stored text and compares the two texts whole.
 * The cost settings are not part of that text, so changing them would make existing password
 * hashes stop matching.
 */
#include "service/common/secrets.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/sha.h>

#include <stdexcept>

#include "base/random.h"
#include "base/text.h"

namespace quorvane::service {
namespace {

constexpr uint64_t kScryptCost = 1 << 14;
constexpr uint64_t kScryptBlockSize = 8;
// scrypt needs about 128 * 16384 * 8 bytes here, which is 16 MiB; OpenSSL fails the call when the
// limit is below the need.
constexpr uint64_t kScryptMemoryLimit = 64 << 20;
constexpr size_t kSaltBytes = 16;

std::string hashWithSalt(std::string_view password, std::string_view salt) {
  std::array<uint8_t, 32> hash;
  if (EVP_PBE_scrypt(password.data(), password.size(), asBytes(salt).data(), salt.size(), kScryptCost,
                     kScryptBlockSize, 1, kScryptMemoryLimit, hash.data(), hash.size()) != 1) {
    throw std::runtime_error("scrypt failed");
  }
  return concat("scrypt$", salt, "$", toHex(hash));
}

}  // namespace

std::string randomToken(size_t byteCount) {
  Bytes bytes(byteCount);
  fillRandom(bytes);
  return toHex(bytes);
}

uint32_t randomNumber() {
  const auto bytes = randomBytes<4>();
  return ByteReader(bytes).u32();
}

std::string tokenHash(std::string_view token) {
  std::array<uint8_t, SHA256_DIGEST_LENGTH> digest;
  SHA256(asBytes(token).data(), token.size(), digest.data());
  return toHex(digest);
}

bool sameSecret(std::string_view a, std::string_view b) {
  // Hashing first gives both sides 64 characters, so inputs of different lengths can be compared
  // over one fixed length.
  const std::string hashA = tokenHash(a);
  const std::string hashB = tokenHash(b);
  return CRYPTO_memcmp(hashA.data(), hashB.data(), hashA.size()) == 0;
}

std::string hashPassword(std::string_view password) {
  return hashWithSalt(password, randomToken(kSaltBytes));
}

bool passwordMatches(std::string_view password, std::string_view stored) {
  const auto pieces = split(stored, '$');
  // Text of another shape gets a fixed salt. The result always has three pieces, so it cannot
  // equal such a text.
  return sameSecret(hashWithSalt(password, pieces.size() == 3 ? pieces[1] : "no account"), stored);
}

}  // namespace quorvane::service
