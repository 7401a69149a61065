/*
 * Separates the parameter sets of an access unit from the units that go to the decoder. The header
 * byte gives each unit a role by the table of its codec, and one loop acts on the roles, updating
 * the caller's sets, which last from one access unit to the next.
 */
#include "engine/video/parameter_sets.h"

namespace quorvane::engine {
namespace {

enum class Role { Sample, Keyframe, Drop, FirstSet, SecondSet, ThirdSet };

Role hevcRole(uint8_t header) {
  // The type is the six bits below the top one: 0x40 gives 32, a VPS.
  switch ((header >> 1) & 0x3F) {
    case 19:  // IDR_W_RADL
    case 20:  // IDR_N_LP
    case 21:  // CRA
      return Role::Keyframe;
    case 32:
      return Role::FirstSet;  // VPS
    case 33:
      return Role::SecondSet;  // SPS
    case 34:
      return Role::ThirdSet;  // PPS
    case 39:                  // SEI prefix
    case 40:                  // SEI suffix
      return Role::Drop;
    default:
      return Role::Sample;
  }
}

Role h264Role(uint8_t header) {
  // The type is the low five bits: 0x67 gives 7, an SPS. None maps to FirstSet, since H.264 has no
  // VPS.
  switch (header & 0x1F) {
    case 5:
      return Role::Keyframe;
    case 7:
      return Role::SecondSet;  // SPS
    case 8:
      return Role::ThirdSet;  // PPS
    case 6:                   // SEI
    case 9:                   // access-unit delimiter
      return Role::Drop;
    default:
      return Role::Sample;
  }
}

/// True when the stored set changed.
bool store(std::optional<Bytes>& stored, ByteView unit) {
  // An identical copy must not count as a change, or the decoder would make a new session for it.
  if (stored && std::ranges::equal(*stored, unit)) return false;
  stored = toBytes(unit);
  return true;
}

}  // namespace

ClassifiedUnit classifyUnits(const std::vector<ByteView>& units, bool hevc, ParameterSets& sets) {
  ClassifiedUnit result;
  for (const ByteView unit : units) {
    if (unit.empty()) continue;
    bool changed = false;
    switch (hevc ? hevcRole(unit[0]) : h264Role(unit[0])) {
      case Role::Keyframe:
        result.keyframe = true;
        [[fallthrough]];
      case Role::Sample:
        result.sampleUnits.push_back(unit);
        break;
      case Role::Drop:
        break;
      case Role::FirstSet:
        changed = store(sets.hevcVps, unit);
        break;
      case Role::SecondSet:
        changed = store(hevc ? sets.hevcSps : sets.h264Sps, unit);
        break;
      case Role::ThirdSet:
        changed = store(hevc ? sets.hevcPps : sets.h264Pps, unit);
        break;
    }
    result.parameterSetsChanged = result.parameterSetsChanged || changed;
  }
  return result;
}

}  // namespace quorvane::engine
