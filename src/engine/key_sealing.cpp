/*
 * Encrypts short texts with AES-256-GCM under a master key fetched from the key store, and
 * decrypts them again. Both directions first load the key, creating it if there is none, and then
 * work on one buffer laid out as nonce, ciphertext and tag. Base64 is applied outside that layer,
 * so seal and open deal in raw bytes only. The key is fetched anew for each call and not kept in
 * the object.
 */
#include "engine/key_sealing.h"

#include <openssl/evp.h>

#include <memory>
#include <mutex>

#include "base/random.h"
#include "base/text.h"

namespace quorvane::engine {
namespace {

constexpr size_t kNonceSize = 12;
constexpr size_t kTagSize = 16;

using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

// Two first uses must not each make and store a key.
std::mutex& keyMutex() {
  // One mutex for the whole process, so that separate sealers over the same store also exclude
  // each other.
  static std::mutex mutex;
  return mutex;
}

std::optional<Bytes> seal(const KeySealer::MasterKey& key, ByteView plain) {
  // GCM needs a fresh nonce for every sealing under the same key: a repeat would expose how the
  // texts relate and let tags be forged. It is no secret and travels in front of the ciphertext.
  const auto nonce = randomBytes<kNonceSize>();
  // GCM does not pad, so the ciphertext is as long as the text: 5 bytes seal to 12 + 5 + 16 = 33.
  Bytes sealed(kNonceSize + plain.size() + kTagSize);
  std::copy(nonce.begin(), nonce.end(), sealed.begin());
  const CipherContext context(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
  int written = 0;
  int closing = 0;
  if (!context ||
      EVP_EncryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, key.data(), nonce.data()) != 1 ||
      EVP_EncryptUpdate(context.get(), sealed.data() + kNonceSize, &written, plain.data(),
                        static_cast<int>(plain.size())) != 1 ||
      EVP_EncryptFinal_ex(context.get(), sealed.data() + kNonceSize + written, &closing) != 1 ||
      EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_GET_TAG, kTagSize,
                          sealed.data() + kNonceSize + plain.size()) != 1) {
    return std::nullopt;
  }
  return sealed;
}

std::optional<Bytes> open(const KeySealer::MasterKey& key, ByteView sealed) {
  // Must come before the slicing below, whose unsigned subtraction would wrap for anything under
  // 28 bytes.
  if (sealed.size() < kNonceSize + kTagSize) return std::nullopt;
  const ByteView nonce = sealed.first(kNonceSize);
  const ByteView cipher = sealed.subspan(kNonceSize, sealed.size() - kNonceSize - kTagSize);
  // Copied because OpenSSL takes the tag through a pointer that is not const.
  Bytes tag(sealed.end() - kTagSize, sealed.end());
  Bytes plain(cipher.size());
  const CipherContext context(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
  int written = 0;
  int closing = 0;
  if (!context ||
      EVP_DecryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, key.data(), nonce.data()) != 1 ||
      EVP_DecryptUpdate(context.get(), plain.data(), &written, cipher.data(),
                        static_cast<int>(cipher.size())) != 1 ||
      EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_TAG, kTagSize, tag.data()) != 1 ||
      EVP_DecryptFinal_ex(context.get(), plain.data() + written, &closing) != 1) {
    return std::nullopt;
  }
  // Reached only once the final step has matched the tag. A wrong key or an altered byte fails
  // there, and the bytes already decrypted are dropped with the buffer.
  return plain;
}

}  // namespace

std::optional<KeySealer::MasterKey> KeySealer::loadOrCreateMasterKey() {
  // Held across both the lookup and the storing; otherwise two callers could each find nothing,
  // and the later key would replace one already used for sealing.
  const std::lock_guard lock(keyMutex());
  const platform::SecretLookup stored = store_.find(kService, kAccount);
  if (stored.outcome == platform::SecretLookup::Outcome::Unavailable) return std::nullopt;
  MasterKey key;
  if (stored.outcome == platform::SecretLookup::Outcome::Found && stored.secret.size() == key.size()) {
    std::copy(stored.secret.begin(), stored.secret.end(), key.begin());
    return key;
  }
  // Here the store has answered that there is no usable key. Texts sealed under an earlier key can
  // no longer be opened after this.
  key = randomBytes<32>();
  // Storing replaces an item of the wrong size; a store that refuses leaves us without a key.
  if (!store_.store(kService, kAccount, key)) return std::nullopt;
  return key;
}

QString KeySealer::protect(const QString& plain) {
  if (plain.isEmpty()) return {};
  // Fetched before the text is encoded, so a store that cannot be asked ends the call with nothing
  // sealed.
  const auto key = loadOrCreateMasterKey();
  if (!key) return {};
  const QByteArray utf8 = plain.toUtf8();
  const auto sealed = seal(
      *key, ByteView(reinterpret_cast<const uint8_t*>(utf8.constData()), static_cast<size_t>(utf8.size())));
  if (!sealed) return {};
  return QString::fromStdString(toBase64(*sealed));
}

QString KeySealer::unprotect(const QString& sealedBase64) {
  if (sealedBase64.isEmpty()) return {};
  const auto key = loadOrCreateMasterKey();
  if (!key) return {};
  const auto sealed = fromBase64(sealedBase64.toStdString());
  if (!sealed) return {};
  const auto plain = open(*key, *sealed);
  // The tag vouches for the bytes, not for their encoding; without this check Qt would put
  // replacement characters where the bytes are not UTF-8.
  if (!plain || !isValidUtf8(asText(*plain))) return {};
  return QString::fromUtf8(reinterpret_cast<const char*>(plain->data()),
                           static_cast<qsizetype>(plain->size()));
}

}  // namespace quorvane::engine
