#include "engine/json_variant.h"

#include <gtest/gtest.h>

#include "wire/stream_config.h"

namespace quorvane::engine {
namespace {

TEST(JsonVariant, StatisticsReachTheUserInterfaceWithTheirKinds) {
  const auto stats = nlohmann::json::parse(
      R"({"connected": true, "statusText": "已断开", "fps": 60, "bitrateMbps": 12.5, "rttMs": 0,
          "gamepadCount": 18446744073709551615, "nested": {"list": [1, "a", null]}})");
  const QVariantMap map = toVariantMap(stats);
  EXPECT_EQ(map.value("connected").typeId(), QMetaType::Bool);
  EXPECT_EQ(map.value("statusText").toString(), QString::fromUtf8("已断开"));
  EXPECT_EQ(map.value("fps").typeId(), QMetaType::LongLong);
  EXPECT_EQ(map.value("fps").toLongLong(), 60);
  EXPECT_EQ(map.value("bitrateMbps").typeId(), QMetaType::Double);
  EXPECT_DOUBLE_EQ(map.value("bitrateMbps").toDouble(), 12.5);
  EXPECT_EQ(map.value("gamepadCount").toLongLong(), std::numeric_limits<qint64>::max()) << "not wrapped";
  const QVariantList list = map.value("nested").toMap().value("list").toList();
  ASSERT_EQ(list.size(), 3);
  EXPECT_EQ(list[1], "a");
  EXPECT_TRUE(list[2].isNull());
  EXPECT_TRUE(toVariantMap(nlohmann::json::array()).isEmpty());
}

TEST(JsonVariant, AConfigurationMapReadsAsTheTransportExpects) {
  const QVariantMap config{{"width", 2560},
                           {"height", 1440.7},
                           {"codec", "2"},
                           {"bitrateKbps", QVariant::fromValue<qulonglong>(30000)},
                           {"chroma444", true}};
  const wire::StreamConfigData read = wire::StreamConfigData::fromMap(toJson(config));
  EXPECT_EQ(read.width, 2560);
  EXPECT_EQ(read.height, 1440);
  EXPECT_EQ(read.bitrateKbps.value, 30000u);
  EXPECT_EQ(read.codec, wire::VideoCodec::Auto);  // A text is no number.
  EXPECT_EQ(toJson(QVariant(QStringList{"a"})), nlohmann::json::array({"a"}));
}

}  // namespace
}  // namespace quorvane::engine
