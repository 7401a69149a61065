#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <numeric>

#include "support/hex.h"
#include "wire/audio_header.h"
#include "wire/control_records.h"
#include "wire/data_stream.h"
#include "wire/feedback_records.h"
#include "wire/packet_header.h"
#include "wire/relay_register.h"
#include "wire/video_records.h"

namespace quorvane::wire {
namespace {

using test::hex;

/// `record` is exactly these bytes, both ways, and nothing shorter than `shortest` is a record.
template <typename Record>
void expectLayout(const Record& record, const std::string& digits, size_t shortest = SIZE_MAX) {
  SCOPED_TRACE(digits);
  const Bytes bytes = hex(digits);
  if constexpr (requires { record.serialize(); }) {
    EXPECT_EQ(toBytes(record.serialize()), bytes);
  }
  EXPECT_EQ(Record::parse(bytes), record);
  EXPECT_EQ(Record::parse(joined(bytes, hex("ffffffff"))), record);
  for (size_t size = 0; size < bytes.size(); ++size) {
    EXPECT_EQ(Record::parse(ByteView(bytes).first(size)).has_value(), size >= shortest) << size << " bytes";
  }
}

TEST(Records, HaveTheirLayouts) {
  expectLayout(PacketHeader{PacketType::VideoFragment, 0x01020304, 0x05060708, 9, 10, 0x1112131415161718},
               "5156 02 06 01020304 05060708 0009 000a 1112131415161718");
  expectLayout(StreamConfigData{1920, 1080, 60, 12000_kbps, VideoCodec::Hevc, HdrMode::AutoToneMapSdr, 3,
                                0x84, 0xA1B2C3D4, 7},
               "0780 0438 003c 00002ee0 02 01 03 84 a1b2c3d4 0007");
  expectLayout(InputEventData{1, 2, 0x0304, 0x0506, 0x0708, 0x090A0B0C}, "01 02 0304 0506 0708 090a0b0c");
  expectLayout(ControlPayloadData{ControlCommandCode::DisplaySelect, 0, 0xFFFF, 258}, "04 00 ffff 00000102",
               4);
  expectLayout(FeedbackData{1, 2, 3, 4, 5_kbps, -2, 6, 7}, "0001 0002 0003 0004 00000005 fffffffe 0006 0007",
               12);
  expectLayout(TransportAckData{1, {2, 3, 4, 5}, 6, 7, 0x0103},
               "00000001 00000002 00000006 0007 0103 00000003 00000004 00000005", 16);
  expectLayout(AudioFrameHeaderData{AudioCodec::ImaAdpcm, 2, 480, 240, 1}, "01 02 01e0 00f0 0001");
  expectLayout(CursorUpdateData{1, 2, 3, 4, 5, 6, 7, 1}, "00000001 0002 0003 0004 0005 06 07 01 00");
  expectLayout(GamepadRumbleData{3, 200, 100, 500, 9}, "03 c8 64 01f4 09");
  expectLayout(DataStreamHeader{16, 3, 1, 2, 70000}, "0010 03 01 00000002 00011170");

  EXPECT_EQ(toBytes(DataAckPayloadData{.streamId = 1, .ackedSeq = 5}.serialize()),
            hex("0001 0018 00000005 00000000"));
  EXPECT_EQ(toBytes(VideoSubHeader{VideoCodec::Hevc, 0x41, 12}.serialize()), hex("02 41 000c"));
  EXPECT_EQ(toBytes(FrameTimingExt{19us, 2570us, 0us, 2s}.serialize()), hex("0001 0101 0000 ffff"));
  EXPECT_EQ(FrameTimingExt::parse(hex("0001 0101 0000 ffff"))->encode, 2570us);
}

TEST(Records, ShortFormsReadAsZeros) {
  EXPECT_EQ(ControlPayloadData::parse(hex("03 00 0001 ffffff"))->requestId, 0U);
  EXPECT_EQ(FeedbackData::parse(hex("0001 0002 0003 0004 00000005 ffffffff ffff ff")),
            (FeedbackData{1, 2, 3, 4, 5_kbps}));
  const auto shortAck = TransportAckData::parse(hex("00000009 80000000 ffffffff 0001 0100 ffffffff"));
  EXPECT_EQ(shortAck, (TransportAckData{9, {0x80000000}, 0, 1, 0}));
  EXPECT_EQ(shortAck->window(), 32);
  EXPECT_TRUE(shortAck->isOffsetAcked(32));
  EXPECT_FALSE(shortAck->isOffsetAcked(33));
  EXPECT_FALSE(shortAck->isOffsetAcked(40));
}

TEST(Records, AReportSaysNoMoreThanItsFiguresCanMean) {
  const auto report = FeedbackData::parse(hex("0014 5ab1 003c 0000 00002710 7fffffff 0000 0000")).value();
  EXPECT_EQ(report.lossPermille, 1000);
  EXPECT_EQ(report.owdSlope, 1'000'000);
  EXPECT_EQ(FeedbackData::parse(hex("0014 03e8 003c 0000 00002710 80000000 0000 0000"))->owdSlope,
            -1'000'000);
}

TEST(Records, RefuseValuesOutOfRange) {
  const auto header = [](const std::string& start) {
    return PacketHeader::parse(joined(hex(start), Bytes(21)));
  };
  EXPECT_TRUE(header("5156 01"));
  for (const char* start : {"5156 00", "5156 03", "5651 02"}) EXPECT_FALSE(header(start)) << start;
  EXPECT_FALSE(GamepadRumbleData::parse(hex("04 00 00 0000 00")));
  EXPECT_FALSE(NackData::parse(hex("00000001 0000")));
  EXPECT_FALSE(NackData::parse(hex("00000001 0002 0001 00")));
  EXPECT_FALSE(NackData::parse(joined(hex("00000001 0021"), Bytes(66))));
}

TEST(Records, ANackCarriesTheFirst32Indices) {
  std::vector<uint16_t> missing(40);
  std::iota(missing.begin(), missing.end(), 255);
  EXPECT_EQ(buildNackPayload(7, std::span(missing).first(2)), hex("00000007 0002 00ff 0100"));
  const auto nack = NackData::parse(buildNackPayload(7, missing)).value();
  missing.resize(32);
  EXPECT_EQ(nack.missing, missing);
}

TEST(Records, AckMasksCountBackFromTheBase) {
  const auto acked = [](uint16_t flags) {
    const TransportAckData ack{.masks = {0x80000001, 0x1, 0x2, 0x80000000}, .flags = flags};
    std::vector<int> offsets;
    for (int offset = -40; offset < 200; ++offset) {
      if (ack.isOffsetAcked(offset)) offsets.push_back(offset);
    }
    return offsets;
  };
  EXPECT_EQ(acked(0x0100), (std::vector{0, 1, 32, 33, 66, 128}));
  EXPECT_EQ(acked(0), (std::vector{0, 1, 32}));
}

TEST(Records, TheReferenceIdFollowsTheTimingExtension) {
  EXPECT_EQ(parseFrag0LtrRefFrameId(hex("01 44 0001 1111111111111111 00000009")), 9U);
  EXPECT_EQ(parseFrag0LtrRefFrameId(hex("01 04 0001 00000008")), 8U);
  for (const char* payload : {"01 04 0001 0000", "01 40 0001 1111111111111111 00000009", "01 04"}) {
    EXPECT_FALSE(parseFrag0LtrRefFrameId(hex(payload))) << payload;
  }
}

TEST(Records, RecognisesTheResetNotice) {
  EXPECT_EQ(toBytes(SessionReset::kPayload.serialize()), hex("01 ee e2ee 00000000"));
  for (const char* body : {"01 ee e2ee 00000000", "01 00 e2ee"})
    EXPECT_TRUE(SessionReset::matches(hex(body))) << body;
  for (const char* body : {"01 ee e2", "02 ee e2ee", "01 ee e2ef", "01 ee e2ee 00000000 00"}) {
    EXPECT_FALSE(SessionReset::matches(hex(body))) << body;
  }
}

TEST(Records, FileChunksAndRelayRegistrations) {
  const Bytes chunk = buildFileChunkPayload(5, uint64_t{1} << 32, asBytes("ab"));
  EXPECT_EQ(chunk, hex("00000005 0000000100000000 6162"));
  EXPECT_EQ(FileChunkData::parse(chunk)->offset, uint64_t{1} << 32);
  EXPECT_EQ(asText(FileChunkData::parse(chunk)->data), "ab");
  EXPECT_TRUE(FileChunkData::parse(ByteView(chunk).first(12)).value().data.empty());
  EXPECT_FALSE(FileChunkData::parse(ByteView(chunk).first(11)));

  EXPECT_EQ(toBytes(buildRelayRegister(RelayRole::Viewer, 0xA1B2C3D4)), hex("5156524c 01 02 a1b2c3d4"));
  EXPECT_EQ(RelayRegister::parse(hex("5156524c 01 01 00000007"))->sessionToken, 7U);
  for (const char* bad : {"5156524c 02 01 00000007", "5156524c 01 03 00000007", "5156524c 01 01 000000"}) {
    EXPECT_FALSE(RelayRegister::parse(hex(bad))) << bad;
  }
}

TEST(StreamConfig, TheHostBringsARequestWithinItsLimits) {
  const std::pair<StreamConfigData, StreamConfigData> cases[] = {
      {{639, 0, 0, 0_kbps}, {640, 360, 30, 1500_kbps}},
      {{641, 361, 31, 1501_kbps}, {640, 360, 31, 1501_kbps}},
      {{1921, 1081, 120, 80000_kbps}, {1920, 1080, 120, 80000_kbps}},
      {{65535, 4321, 240, 80001_kbps}, {7680, 4320, 120, 80000_kbps}},
  };
  for (const auto& [asked, read] : cases)
    EXPECT_EQ(StreamConfigData::parseWithHostLimits(asked.serialize()), read);
}

TEST(StreamConfig, AMapIsClampedAndFilledWithDefaults) {
  const auto bytesOf = [](const char* json) {
    return toBytes(StreamConfigData::fromMap(nlohmann::json::parse(json)).serialize());
  };
  for (const char* usual : {"{}", "null", R"({"width": "800", "fps": null, "flags": 1})"}) {
    EXPECT_EQ(bytesOf(usual), hex("0780 0438 003c 00002ee0 00 01 00 84 00000000 0000")) << usual;
  }
  EXPECT_EQ(bytesOf(R"({"width": 70000, "height": -5, "fps": 30.9, "bitrateKbps": 1e20, "codec": 300,
                        "hdrMode": 2, "screenOff": 1})"),
            hex("ffff 0000 001e ffffffff ff 02 01 84 00000000 0000"));
}

}  // namespace
}  // namespace quorvane::wire
