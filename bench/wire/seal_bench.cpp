// Sealing and opening one full fragment, against the bare cipher with its keys set beforehand.

#include <openssl/evp.h>

#include "base/handle.h"
#include "comparison.h"
#include "figures.h"
#include "wire/session_crypto.h"

using namespace quorvane;
using namespace quorvane::wire;

namespace {

constexpr int kFragmentBytes = 1136;
using Fragment = std::array<uint8_t, kFragmentBytes>;

// The yardstick: one ChaCha20-Poly1305 context for each direction, keyed once in the constructor,
// so that a call pays only for the nonce, the header, the body and the tag.
class BareCipher {
 public:
  BareCipher() {
    const Key key = randomBytes<sizeof(Key)>();
    EVP_EncryptInit_ex(sealer_.get(), EVP_chacha20_poly1305(), nullptr, key.data(), nullptr);
    EVP_DecryptInit_ex(opener_.get(), EVP_chacha20_poly1305(), nullptr, key.data(), nullptr);
  }

  bool sealAndOpen(const Fragment& fragment) {
    int written = 0;
    // Null for cipher and key keeps those from the constructor. The call is still needed for each
    // message, because setting the nonce is what starts a new one.
    EVP_EncryptInit_ex(sealer_.get(), nullptr, nullptr, nullptr, nonce_.data());
    // With no output buffer the header is authenticated but not encrypted. It has to go in before
    // any of the body.
    EVP_EncryptUpdate(sealer_.get(), nullptr, &written, header_.data(), PacketHeader::kSize);
    EVP_EncryptUpdate(sealer_.get(), body_.data(), &written, fragment.data(), kFragmentBytes);
    EVP_EncryptFinal_ex(sealer_.get(), tag_.data(), &written);
    // The tag exists only once the final call has run.
    EVP_CIPHER_CTX_ctrl(sealer_.get(), EVP_CTRL_AEAD_GET_TAG, kTagSize, tag_.data());

    EVP_DecryptInit_ex(opener_.get(), nullptr, nullptr, nullptr, nonce_.data());
    EVP_DecryptUpdate(opener_.get(), nullptr, &written, header_.data(), PacketHeader::kSize);
    // Decrypts in place, over the ciphertext that the sealer has just left in body_.
    EVP_DecryptUpdate(opener_.get(), body_.data(), &written, body_.data(), kFragmentBytes);
    // The expected tag must be set before the final call, which returns 1 only if header, body and
    // tag agree.
    EVP_CIPHER_CTX_ctrl(opener_.get(), EVP_CTRL_AEAD_SET_TAG, kTagSize, tag_.data());
    return EVP_DecryptFinal_ex(opener_.get(), tag_.data(), &written) == 1;
  }

 private:
  Handle<EVP_CIPHER_CTX, EVP_CIPHER_CTX_free> sealer_{EVP_CIPHER_CTX_new()};
  Handle<EVP_CIPHER_CTX, EVP_CIPHER_CTX_free> opener_{EVP_CIPHER_CTX_new()};
  Nonce nonce_{};
  std::array<uint8_t, PacketHeader::kSize> header_{};
  Fragment body_{};
  std::array<uint8_t, kTagSize> tag_{};
};

// Both ends of a session in one object: the host's side seals into buffer_ and the viewer's side
// opens the packet from the same buffer.
class Session {
 public:
  Session() {
    constexpr uint32_t kToken = 1;
    // Each side takes the other's public key, and both get the same token.
    bench::require(host_.activate(viewer_.publicKeyBase64(), kToken) &&
                       viewer_.activate(host_.publicKeyBase64(), kToken),
                   "the keys were refused");
  }

  bool sealAndOpen(const Fragment& fragment) {
    const auto packet = host_.sealPacketNextSeq({.type = PacketType::VideoFragment}, fragment, buffer_);
    if (!packet) return false;
    // The header is parsed back from the sealed bytes, as a receiver has to do, so parsing is part
    // of the measured time.
    const auto header = PacketHeader::parse(packet->bytes);
    return header && viewer_.openPacket(ByteSpan(buffer_).first(packet->bytes.size()), *header);
  }

 private:
  HostSessionCrypto host_;
  AppleSessionCrypto viewer_;
  DatagramBuffer buffer_{};
};

}  // namespace

int main() {
  const Fragment fragment = randomBytes<kFragmentBytes>();
  Session session;
  BareCipher cipher;
  // Each side does one seal and one open of the same fragment, so the two times cover like work.
  // Success is checked on every run, since a failed opening would make the time meaningless.
  const bench::Comparison result =
      bench::compare([&] { bench::require(session.sealAndOpen(fragment), "a packet did not open"); },
                     [&] { bench::require(cipher.sealAndOpen(fragment), "the bare cipher failed"); });

  bench::printFigure("seal_and_open_ns", result.nanoseconds);
  bench::printFigure("seal_vs_cipher", result.ratio, bench::atMost(1.2));
}
