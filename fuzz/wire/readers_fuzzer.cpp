// Every reader sees every input. None may crash, read past the end or let the sender size an allocation.

#include "invariant.h"
#include "wire/audio_header.h"
#include "wire/control_records.h"
#include "wire/data_stream.h"
#include "wire/feedback_records.h"
#include "wire/packet_header.h"
#include "wire/relay_register.h"
#include "wire/stream_config.h"
#include "wire/stun.h"
#include "wire/video_records.h"

using namespace quorvane;
using namespace quorvane::wire;
using fuzz::invariant;

namespace {

/// Whatever a reader accepts, its writer says again without loss.
template <typename Record>
void readAndRewrite(ByteView input) {
  // The two writings are compared with each other and not with the input, so a reader may ignore
  // or normalise some bytes, provided that its own output reads back to the same record.
  const std::optional<Record> record = Record::parse(input);
  if (!record) return;
  const auto written = record->serialize();
  const std::optional<Record> again = Record::parse(written);
  invariant(again && again->serialize() == written);
}

void readStun(ByteView input) {
  // Expecting the id that the input carries lets the fuzzer reach the attributes.
  constexpr size_t kIdOffset = 8;
  // In a STUN header the id follows the type, the length and the magic cookie: 2 + 2 + 4 bytes.
  StunTransactionId id{};
  ByteReader reader(input);
  reader.take(kIdOffset);
  std::ranges::copy(reader.take(id.size()), id.begin());

  std::ignore = parseStunRequest(input);
  std::ignore = parseStunResponse(input, id);
  const auto mapped = parseStunResponseIpv4(input, id);
  // A reader meant for IPv4 must not hand back an IPv6 address.
  invariant(!mapped || !mapped->v6);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const ByteView input(data, size);
  // Each reader starts at the first byte, with no selector in front, so one saved input serves
  // every format.
  readAndRewrite<PacketHeader>(input);
  readAndRewrite<StreamConfigData>(input);
  readAndRewrite<VideoSubHeader>(input);
  readAndRewrite<FrameTimingExt>(input);
  readAndRewrite<AudioFrameHeaderData>(input);
  readAndRewrite<InputEventData>(input);
  readAndRewrite<ControlPayloadData>(input);
  readAndRewrite<FeedbackData>(input);
  readAndRewrite<TransportAckData>(input);
  readAndRewrite<DataStreamHeader>(input);
  readStun(input);

  // The results of these are dropped; the calls are made only to see that they survive the input.
  std::ignore = StreamConfigData::parseWithHostLimits(input);
  std::ignore = parseFrag0LtrRefFrameId(input);
  std::ignore = CursorUpdateData::parse(input);
  std::ignore = GamepadRumbleData::parse(input);
  std::ignore = RelayRegister::parse(input);
  std::ignore = isPrivateIpv4(asText(input));

  const auto nack = NackData::parse(input);
  // Each missing entry must be paid for with two bytes of input: 9 bytes allow at most 4, whatever
  // count the record claims.
  invariant(!nack || nack->missing.size() <= size / sizeof(uint16_t));
  const auto chunk = FileChunkData::parse(input);
  // Adding the head to the data, instead of subtracting it from size, keeps the unsigned sum from
  // wrapping on inputs shorter than the head.
  invariant(!chunk || chunk->data.size() + FileChunkData::kHeadSize <= size);
  return 0;
}
