#include "wire/data_stream.h"

namespace quorvane::wire {

std::optional<DataStreamHeader> DataStreamHeader::parse(ByteView payload) {
  ByteReader in(payload);
  return in.ifWhole(DataStreamHeader{
      .streamId = in.u16(), .kind = in.u8(), .flags = in.u8(), .seq = in.u32(), .totalLength = in.u32()});
}

std::array<uint8_t, DataStreamHeader::kSize> DataStreamHeader::serialize() const {
  std::array<uint8_t, kSize> bytes;
  ByteWriter(bytes).u16(streamId).u8(kind).u8(flags).u32(seq).u32(totalLength);
  return bytes;
}

std::array<uint8_t, DataAckPayloadData::kSize> DataAckPayloadData::serialize() const {
  std::array<uint8_t, kSize> bytes;
  ByteWriter(bytes).u16(streamId).u16(window).u32(ackedSeq).u32(selectiveMask);
  return bytes;
}

std::optional<FileChunkData> FileChunkData::parse(ByteView chunk) {
  ByteReader in(chunk);
  return in.ifWhole(FileChunkData{.transferId = in.u32(), .offset = in.u64(), .data = in.rest()});
}

Bytes buildFileChunkPayload(uint32_t transferId, uint64_t offset, ByteView data) {
  Bytes bytes(FileChunkData::kHeadSize + data.size());
  ByteWriter(bytes).u32(transferId).u64(offset).bytes(data);
  return bytes;
}

}  // namespace quorvane::wire
