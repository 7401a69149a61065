#pragma once

#include "support/hex.h"
#include "wire/ciphers.h"

namespace quorvane::wire {

inline Key keyFrom(const std::string& digits) {
  Key key{};
  ByteWriter(key).bytes(test::hex(digits));
  return key;
}

inline const Key kAlicePrivate = keyFrom("77076d0a7318a57d3c16c17251b26645df4c2f87ebc0992ab177fba51db92c2a");
inline const Key kBobPrivate = keyFrom("5dab087e624a8a4b79e17f8b83800ee66f3bb1292618b6fd1c2f8b27ff88e0eb");

}  // namespace quorvane::wire
