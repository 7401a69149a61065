/*
 * Checks how saved devices and the account service's device entries are read from JSON, shown as
 * text and, for saved ones, written back. Both readers return nothing for input they refuse, and
 * the cases mark where a wrong type is replaced or converted and where it rejects the entry.
 */
#include <gtest/gtest.h>

#include "app/models/account_device.h"
#include "app/models/saved_device.h"

namespace quorvane::app {
namespace {

TEST(SavedDevice, FormatsCodesAndSubtitles) {
  // White space is removed first. Nine digits are then grouped in threes, while a shorter code
  // stays in one piece.
  EXPECT_EQ(SavedDevice::formatDeviceId(" 123 456\t789 "), "123 456 789");
  EXPECT_EQ(SavedDevice::formatDeviceId("1 234"), "1234");
  SavedDevice lan;
  lan.hostIp = "10.0.0.5";
  EXPECT_EQ(lan.subtitle(), "10.0.0.5:23800 · 局域网");
  SavedDevice code;
  code.isP2p = true;
  code.deviceId = "123456789";
  EXPECT_EQ(code.subtitle(), "ID 123 456 789 · 公网 P2P");
}

TEST(SavedDevice, RoundTripsItsNineKeys) {
  const auto read = SavedDevice::fromJson(nlohmann::ordered_json::parse(
      R"({"id":"p2p:1","name":"书房","isP2p":true,"hostIp":"","hostPort":23801.9,"deviceId":"1",
          "password":"x","favorite":"yes","lastConnectedMs":1700000000000,"extra":1})"));
  ASSERT_TRUE(read);
  EXPECT_EQ(read->hostPort, 23801);
  EXPECT_FALSE(read->favorite) << "true only for JSON true";
  EXPECT_EQ(read->lastConnectedMs, 1700000000000);
  // The caller's sealed text is written in place of the password held in the device. The ordered
  // JSON type keeps keys in insertion order, so the whole string can be compared, and the unknown
  // key is gone.
  const auto written = read->toJson("enc:v1:sealed");
  EXPECT_EQ(written.dump(),
            R"({"id":"p2p:1","name":"书房","isP2p":true,"hostIp":"","hostPort":23801,"deviceId":"1",)"
            R"("password":"enc:v1:sealed","favorite":false,"lastConnectedMs":1700000000000})");

  // A missing key takes its default, but a port of the wrong type refuses the whole entry.
  EXPECT_EQ(SavedDevice::fromJson(nlohmann::ordered_json::object())->name, "Windows 主机");
  EXPECT_FALSE(SavedDevice::fromJson(nlohmann::ordered_json::parse(R"({"hostPort":"80"})")));
}

TEST(AccountDevice, ReadsAServiceEntry) {
  const auto device = AccountDevice::fromJson(nlohmann::json::parse(
      R"({"device_id":"123 456 789","device_name":"办公室","online":1,"last_seen_at":1700000000.8,
          "lan_ip":"10.0.0.9","gpu_info":null,"os_version":14,"nat_type":"cone"})"));
  ASSERT_TRUE(device);
  EXPECT_EQ(device->platform, "windows");
  // The number 1 does not count as true.
  EXPECT_FALSE(device->online);
  EXPECT_EQ(device->lastSeenAt, 1700000000);
  EXPECT_EQ(device->gpuInfo, "");
  // A number is turned into text here, whereas a last_seen_at of the wrong type refuses the entry.
  EXPECT_EQ(device->osVersion, "14");
  EXPECT_EQ(device->formattedId(), "123 456 789");
  EXPECT_FALSE(AccountDevice::fromJson(nlohmann::json::parse(R"({"last_seen_at":"yesterday"})")));
  EXPECT_FALSE(AccountDevice::fromJson(nlohmann::json::array()));

  // Known platforms match in any case shown here, an empty one becomes PC, and an unknown one
  // keeps its own spelling.
  const std::pair<const char*, const char*> labels[] = {
      {"Windows", "Windows"}, {"MACOS", "macOS"}, {"linux", "Linux"}, {"", "PC"}, {"BeOS", "BeOS"}};
  for (const auto& [platform, label] : labels) {
    AccountDevice shown;
    shown.platform = platform;
    EXPECT_EQ(shown.platformLabel(), label) << platform;
  }
  AccountDevice shortCode;
  shortCode.deviceId = "12 34";
  // Unlike the saved device's formatter, this one leaves a code that is too short as it came,
  // space included.
  EXPECT_EQ(shortCode.formattedId(), "12 34");
}

TEST(AccountDevice, DecodesItsWallpaper) {
  AccountDevice device;
  EXPECT_FALSE(device.wallpaperBytes());
  device.wallpaperB64 = QByteArray("\x89PNG picture").toBase64();
  EXPECT_EQ(device.wallpaperBytes(), QByteArray("\x89PNG picture"));
  // A second call must give the same picture as the first.
  EXPECT_EQ(device.wallpaperBytes(), QByteArray("\x89PNG picture"));
  device.wallpaperB64 = "not*base64";
  // The text changed after a successful decoding, so the earlier picture must not be returned
  // again.
  EXPECT_FALSE(device.wallpaperBytes());
}

}  // namespace
}  // namespace quorvane::app
