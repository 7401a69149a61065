#include "base/random.h"

#include <openssl/rand.h>

#include <cstdlib>

namespace quorvane {

void fillRandom(ByteSpan buffer) {
  // Keys and tokens come from here: stopping is better than going on with guessable ones.
  if (RAND_bytes(buffer.data(), static_cast<int>(buffer.size())) != 1) std::abort();
}

}  // namespace quorvane
