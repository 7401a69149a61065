#include "engine/key_sealing.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include "base/text.h"
#include "engine/recording_parts.h"

namespace quorvane::engine {
namespace {

const std::pair<std::string, std::string> kItem{KeySealer::kService, KeySealer::kAccount};

// Opens a sealed text the way any AES-GCM reader would: nonce, ciphertext, tag.
std::optional<std::string> openIndependently(const Bytes& key, const QString& sealed) {
  const auto bytes = fromBase64(sealed.toStdString());
  if (!bytes || bytes->size() < 28) return std::nullopt;
  EVP_CIPHER_CTX* context = EVP_CIPHER_CTX_new();
  std::string plain(bytes->size() - 28, '\0');
  int length = 0;
  Bytes tag(bytes->end() - 16, bytes->end());
  const bool opened =
      EVP_DecryptInit_ex(context, EVP_aes_256_gcm(), nullptr, key.data(), bytes->data()) == 1 &&
      EVP_DecryptUpdate(context, reinterpret_cast<uint8_t*>(plain.data()), &length, bytes->data() + 12,
                        static_cast<int>(plain.size())) == 1 &&
      EVP_CIPHER_CTX_ctrl(context, EVP_CTRL_GCM_SET_TAG, 16, tag.data()) == 1 &&
      EVP_DecryptFinal_ex(context, reinterpret_cast<uint8_t*>(plain.data()) + length, &length) == 1;
  EVP_CIPHER_CTX_free(context);
  if (!opened) return std::nullopt;
  return plain;
}

TEST(KeySealer, SealsUnderTheStoredKeyInTheCombinedForm) {
  MemorySecretStore store;
  KeySealer sealer(store);
  for (const QString& plain : {QStringLiteral("p"), QStringLiteral("账户令牌 🔑"), QString(300, 'z')}) {
    const QString sealed = sealer.protect(plain);
    const qsizetype n = plain.toUtf8().size();
    EXPECT_EQ(sealed.size(), 4 * ((n + 28 + 2) / 3));
    EXPECT_EQ(fromBase64(sealed.toStdString())->size(), static_cast<size_t>(n + 28));
    EXPECT_EQ(openIndependently(store.items.at(kItem), sealed), plain.toStdString());
    const QString again = sealer.protect(plain);
    EXPECT_NE(again, sealed);
    EXPECT_EQ(sealer.unprotect(again), plain);
    EXPECT_EQ(sealer.unprotect(sealed), plain);
  }
  EXPECT_EQ(store.items.at(kItem).size(), 32u);
}

TEST(KeySealer, AnswersTheEmptyTextForWhatDoesNotOpen) {
  MemorySecretStore store;
  KeySealer sealer(store);
  const QString sealed = sealer.protect("secret");
  Bytes bytes = *fromBase64(sealed.toStdString());
  std::vector<QString> broken = {"", "not base64!", sealed.left(8) + "\n" + sealed.mid(8),
                                 QString::fromStdString(toBase64(Bytes(27, 1)))};
  for (const size_t at : {size_t{0}, size_t{12}, bytes.size() - 1}) {  // Nonce, ciphertext, tag.
    Bytes altered = bytes;
    altered[at] ^= 0x01;
    broken.push_back(QString::fromStdString(toBase64(altered)));
  }
  for (const QString& text : broken) EXPECT_EQ(sealer.unprotect(text), "") << text.toStdString();

  store.items.clear();  // Another master key from now on.
  EXPECT_EQ(sealer.unprotect(sealed), "");
}

TEST(KeySealer, MakesAKeyOnlyWhenTheStoreSaysThereIsNone) {
  MemorySecretStore store;
  KeySealer sealer(store);
  EXPECT_EQ(sealer.protect(""), "");
  EXPECT_EQ(store.writes, 0);
  EXPECT_EQ(sealer.unprotect("AAAA"), "");  // The first open makes the key.
  EXPECT_EQ(store.writes, 1);

  store.items[kItem] = Bytes(16, 7);  // Malformed: replaced by a new key.
  EXPECT_NE(sealer.protect("x"), "");
  EXPECT_EQ(store.items.at(kItem).size(), 32u);
}

TEST(KeySealer, NeverReplacesTheKeyOfAStoreThatCannotBeRead) {
  MemorySecretStore store;
  KeySealer sealer(store);
  const QString sealed = sealer.protect("token");
  const Bytes key = store.items.at(kItem);
  const int writes = store.writes;

  store.unavailable = true;  // Locked, or no Secret Service on the bus.
  EXPECT_EQ(sealer.protect("token"), "");
  EXPECT_EQ(sealer.unprotect(sealed), "");
  EXPECT_EQ(store.writes, writes);

  store.unavailable = false;
  EXPECT_EQ(store.items.at(kItem), key);
  EXPECT_EQ(sealer.unprotect(sealed), "token");

  store.items.clear();
  store.refusesWrites = true;
  EXPECT_EQ(sealer.protect("token"), "");
}

}  // namespace
}  // namespace quorvane::engine
