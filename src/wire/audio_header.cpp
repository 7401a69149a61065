#include "wire/audio_header.h"

namespace quorvane::wire {

std::optional<AudioFrameHeaderData> AudioFrameHeaderData::parse(ByteView payload) {
  ByteReader in(payload);
  return in.ifWhole(AudioFrameHeaderData{.codec = AudioCodec{in.u8()},
                                         .channels = in.u8(),
                                         .sampleRateDiv100 = in.u16(),
                                         .frames = in.u16(),
                                         .flags = in.u16()});
}

std::array<uint8_t, AudioFrameHeaderData::kSize> AudioFrameHeaderData::serialize() const {
  std::array<uint8_t, kSize> bytes;
  ByteWriter(bytes).u8(static_cast<uint8_t>(codec)).u8(channels).u16(sampleRateDiv100).u16(frames).u16(flags);
  return bytes;
}

}  // namespace quorvane::wire
