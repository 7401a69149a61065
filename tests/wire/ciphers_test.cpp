#include "wire/ciphers.h"

#include <gtest/gtest.h>

#include "support/hex.h"
#include "wire/rfc7748_keys.h"

namespace quorvane::wire {
namespace {

using test::hex;

TEST(Ciphers, X25519MatchesRfc7748) {
  const Key alicePublic = keyFrom("8520f0098930a754748b7ddcb43ef75a0dbf3a0d26381af4eba4a98eaa9b4e6a");
  const Key bobPublic = keyFrom("de9edb7d7b7dc1b4d35b61c2ece435373f8343c85b78674dadfc7e146f882b4f");
  const Key shared = keyFrom("4a5d9d5ba4ce2de1728e3bf480350f25e07e21c947d19e3376f09b3c1e161742");
  EXPECT_EQ(x25519PublicKey(kAlicePrivate), alicePublic);
  EXPECT_EQ(x25519PublicKey(kBobPrivate), bobPublic);
  EXPECT_EQ(x25519SharedSecret(kAlicePrivate, bobPublic), shared);
  EXPECT_EQ(x25519SharedSecret(kBobPrivate, alicePublic), shared);
}

TEST(Ciphers, HkdfMatchesRfc5869) {
  Bytes out(42);
  ASSERT_TRUE(
      hkdfSha256(Bytes(22, 0x0b), hex("000102030405060708090a0b0c"), hex("f0f1f2f3f4f5f6f7f8f9"), out));
  EXPECT_EQ(out, hex("3cb25f25faacd57a90434f64d0362f2a2d2d0a90cf1a5a4c5db02d56ecc4c5bf34007208d5b887185865"));
}

TEST(Ciphers, AeadMatchesRfc8439) {
  const Key key = keyFrom("808182838485868788898a8b8c8d8e8f909192939495969798999a9b9c9d9e9f");
  const Nonce nonce = {7, 0, 0, 0, 0x40, 0x41, 0x42, 0x43, 0x44, 0x45, 0x46, 0x47};
  const Bytes associated = hex("50515253c0c1c2c3c4c5c6c7");
  const std::string_view plain =
      "Ladies and Gentlemen of the class of '99: If I could offer you only one tip for the future, "
      "sunscreen would be it.";

  Bytes sealed(plain.size() + kTagSize);
  ASSERT_TRUE(aeadSeal(key, nonce, associated, asBytes(plain), sealed));
  EXPECT_EQ(sealed, hex("d31a8d34648e60db7b86afbc53ef7ec2a4aded51296e08fea9e2b5a736ee62d6"
                        "3dbea45e8ca9671282fafb69da92728b1a71de0a9e060b2905d6a5b67ecd3b36"
                        "92ddbd7f2d778b8c9803aee328091b58fab324e4fad675945585808b4831d7bc"
                        "3ff4def08e4b7a9de576d26586cec64b6116 1ae10b594f09e26a7e902ecbd0600691"));
  EXPECT_EQ(asText(aeadOpen(key, nonce, associated, sealed).value()), plain);
}

}  // namespace
}  // namespace quorvane::wire
