#include "wire/ciphers.h"

#include <openssl/evp.h>
#include <openssl/kdf.h>

#include "base/handle.h"

namespace quorvane::wire {
namespace {

using Pkey = Handle<EVP_PKEY, EVP_PKEY_free>;
using PkeyContext = Handle<EVP_PKEY_CTX, EVP_PKEY_CTX_free>;
using CipherContext = Handle<EVP_CIPHER_CTX, EVP_CIPHER_CTX_free>;

enum class Operation { Open = 0, Seal = 1 };

int length(ByteView bytes) {
  return static_cast<int>(bytes.size());
}

Pkey loadPrivateKey(const Key& key) {
  return Pkey(EVP_PKEY_new_raw_private_key(EVP_PKEY_X25519, nullptr, key.data(), key.size()));
}

/// A cipher context and the key that it holds.
struct ThreadCipher {
  CipherContext context;
  std::optional<Key> key;
};

/// Looking the cipher up costs about as much as sealing a packet, so each thread does it once for
/// each direction, and sets a key again only when it changes.
ThreadCipher& threadCipher(Operation operation) {
  const auto make = [] {
    CipherContext fresh(EVP_CIPHER_CTX_new());
    if (fresh && EVP_EncryptInit_ex(fresh.get(), EVP_chacha20_poly1305(), nullptr, nullptr, nullptr) != 1)
      fresh.reset();
    return ThreadCipher{.context = std::move(fresh)};
  };
  thread_local std::array<ThreadCipher, 2> ciphers = {make(), make()};
  return ciphers[static_cast<size_t>(operation)];
}

/// Runs the thread's cipher over a message, leaving only the tag to deal with. Null on failure.
EVP_CIPHER_CTX* transform(Operation operation, const Key& key, const Nonce& nonce, ByteView associated,
                          ByteView in, uint8_t* out) {
  ThreadCipher& thread = threadCipher(operation);
  EVP_CIPHER_CTX* cipher = thread.context.get();
  const bool keyed = thread.key == key;
  // Until it has worked, the context may hold no key or half of one.
  thread.key.reset();
  int written = 0;
  const bool ok = cipher != nullptr &&
                  EVP_CipherInit_ex(cipher, nullptr, nullptr, keyed ? nullptr : key.data(), nonce.data(),
                                    static_cast<int>(operation)) == 1 &&
                  EVP_CipherUpdate(cipher, nullptr, &written, associated.data(), length(associated)) == 1 &&
                  (in.empty() || EVP_CipherUpdate(cipher, out, &written, in.data(), length(in)) == 1);
  if (!ok) return nullptr;
  thread.key = key;
  return cipher;
}

}  // namespace

Key x25519PublicKey(const Key& privateKey) {
  // Should this fail, the zeros are a key that every peer refuses.
  Key publicKey{};
  size_t size = publicKey.size();
  if (const Pkey own = loadPrivateKey(privateKey))
    EVP_PKEY_get_raw_public_key(own.get(), publicKey.data(), &size);
  return publicKey;
}

std::optional<Key> x25519SharedSecret(const Key& privateKey, ByteView peerPublicKey) {
  Key secret{};
  size_t size = secret.size();
  if (peerPublicKey.size() != size) return std::nullopt;
  const Pkey own = loadPrivateKey(privateKey);
  const Pkey peer(EVP_PKEY_new_raw_public_key(EVP_PKEY_X25519, nullptr, peerPublicKey.data(), size));
  if (!own || !peer) return std::nullopt;

  const PkeyContext context(EVP_PKEY_CTX_new(own.get(), nullptr));
  const bool ok = context && EVP_PKEY_derive_init(context.get()) == 1 &&
                  EVP_PKEY_derive_set_peer(context.get(), peer.get()) == 1 &&
                  EVP_PKEY_derive(context.get(), secret.data(), &size) == 1;
  return ok && secret != Key{} ? std::optional(secret) : std::nullopt;
}

bool hkdfSha256(ByteView secret, ByteView salt, ByteView info, ByteSpan out) {
  const PkeyContext context(EVP_PKEY_CTX_new_id(EVP_PKEY_HKDF, nullptr));
  size_t size = out.size();
  return context && EVP_PKEY_derive_init(context.get()) == 1 &&
         EVP_PKEY_CTX_set_hkdf_md(context.get(), EVP_sha256()) == 1 &&
         EVP_PKEY_CTX_set1_hkdf_key(context.get(), secret.data(), length(secret)) == 1 &&
         EVP_PKEY_CTX_set1_hkdf_salt(context.get(), salt.data(), length(salt)) == 1 &&
         EVP_PKEY_CTX_add1_hkdf_info(context.get(), info.data(), length(info)) == 1 &&
         EVP_PKEY_derive(context.get(), out.data(), &size) == 1;
}

bool aeadSeal(const Key& key, const Nonce& nonce, ByteView associated, ByteView plain, ByteSpan sealed) {
  if (sealed.size() != plain.size() + kTagSize) return false;
  uint8_t* tag = sealed.last(kTagSize).data();
  EVP_CIPHER_CTX* cipher = transform(Operation::Seal, key, nonce, associated, plain, sealed.data());
  int written = 0;
  return cipher != nullptr && EVP_CipherFinal_ex(cipher, tag, &written) == 1 &&
         EVP_CIPHER_CTX_ctrl(cipher, EVP_CTRL_AEAD_GET_TAG, kTagSize, tag) == 1;
}

std::optional<ByteView> aeadOpen(const Key& key, const Nonce& nonce, ByteView associated, ByteSpan sealed) {
  if (sealed.size() < kTagSize) return std::nullopt;
  const ByteSpan text = sealed.first(sealed.size() - kTagSize);
  uint8_t* tag = sealed.last(kTagSize).data();
  EVP_CIPHER_CTX* cipher = transform(Operation::Open, key, nonce, associated, text, text.data());
  int written = 0;
  const bool authentic = cipher != nullptr &&
                         EVP_CIPHER_CTX_ctrl(cipher, EVP_CTRL_AEAD_SET_TAG, kTagSize, tag) == 1 &&
                         EVP_CipherFinal_ex(cipher, tag, &written) == 1;
  return authentic ? std::optional<ByteView>(text) : std::nullopt;
}

}  // namespace quorvane::wire
