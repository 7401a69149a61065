#pragma once

#include <optional>
#include <vector>

#include "base/bytes.h"

namespace quorvane::engine {

/// The last parameter sets of the stream, as NAL units without start codes.
struct ParameterSets {
  std::optional<Bytes> h264Sps, h264Pps;
  std::optional<Bytes> hevcVps, hevcSps, hevcPps;
};

/// What an access unit holds once its parameter sets are taken out.
struct ClassifiedUnit {
  std::vector<ByteView> sampleUnits;  ///< In stream order; SEI and H.264 delimiters are dropped.
  bool keyframe = false;              ///< An IDR slice, or an HEVC CRA.
  bool parameterSetsChanged = false;
};

/// Sorts the NAL units by the H.264 table, or the HEVC one when `hevc`, storing every parameter set
/// that differs from the stored one.
[[nodiscard]] ClassifiedUnit classifyUnits(const std::vector<ByteView>& units, bool hevc,
                                           ParameterSets& sets);

}  // namespace quorvane::engine
