// Any bytes decode to as many samples as their length promises, or to nothing.

#include "invariant.h"
#include "wire/adpcm.h"

using quorvane::fuzz::invariant;
using quorvane::wire::AppleImaAdpcmDecoder;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto stereo = AppleImaAdpcmDecoder::decodeStereo({data, size});
  invariant(size > 8 ? stereo && stereo->size() == 2 * (size - 8) : !stereo);
  const auto mono = AppleImaAdpcmDecoder::decodeMono24kToStereo48k({data, size});
  invariant(size > 4 ? mono && mono->size() == 8 * (size - 4) : !mono);
  return 0;
}
