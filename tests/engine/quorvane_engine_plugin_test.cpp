#include "engine/quorvane_engine_plugin.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QQmlEngine>
#include <QQuickWindow>

#include "engine/client_session.h"
#include "engine/video/encoded_stream.h"
#include "support/eventually.h"
#include "support/temp_folder.h"

namespace quorvane::engine {
namespace {

app::MethodAnswer call(app::MethodChannel& channel, const QString& name, const QVariant& arguments = {}) {
  app::MethodAnswer answer;
  channel.invokeMethod(name, arguments, [&answer](app::MethodAnswer given) { answer = std::move(given); });
  return answer;
}

struct RunningPlugin {
  test::TempFolder files;
  QQmlEngine qml;
  QQuickWindow window;
  app::TextureRegistry textures;
  QuorvaneEnginePlugin plugin{qml, window, textures, files.path()};
};

TEST(QuorvaneEnginePlugin, StartsWithItsTextureAndTellsWhatItDecodes) {
  RunningPlugin running;
  auto& methods = running.plugin.methods();
  const qint64 id = call(methods, "getTextureId").value.toLongLong();
  EXPECT_GE(id, 0);
  EXPECT_EQ(running.textures.texture(id), &running.plugin);
  EXPECT_EQ(call(methods, "readLogs").value.toString().section('\n', 0, 0).section("] ", 1),
            QString("[Apple] QuorvaneEnginePlugin ready (textureId=%1)").arg(id));
  EXPECT_EQ(call(methods, "getAppFilesDir").value.toString().toStdString(), running.files.path().string());
  EXPECT_EQ(call(methods, "getLogPath").value.toString().toStdString(),
            (running.files.path() / "quorvane-client.log").string());

  const QVariantMap can = call(methods, "getDecodeCapabilities").value.toMap();
  EXPECT_TRUE(can.value("h264").toBool());
  EXPECT_TRUE(can.value("hevc").toBool());
  EXPECT_EQ(can.value("h265"), can.value("hevc"));
  EXPECT_EQ(can.value("hdr10"), can.value("hevc"));
  EXPECT_EQ(can.value("av1"), QVariant(false));  // Codec 3 would be parsed as H.264.
  EXPECT_EQ(can.value("backend").toString(), "libavcodec");
  EXPECT_TRUE(running.plugin.copyLatestPicture().isNull());
}

// The window draws what the registry's texture gives: an 8-bit picture as decoded, for its shader.
TEST(QuorvaneEnginePlugin, ItsTextureGivesThePictureAsDecoded) {
  RunningPlugin running;
  app::ExternalTexture* texture =
      running.textures.texture(call(running.plugin.methods(), "getTextureId").value.toLongLong());
  ASSERT_NE(texture, nullptr);
  EXPECT_TRUE(texture->copyLatestPlanes().isNull());

  EncodedStream stream(platform::VideoFormat::H264, {320, 240});
  std::atomic<bool> decoded = false;
  ASSERT_TRUE(running.plugin.decoder().decode(
      1, stream.encodeColour(0x3366CC, true), 0, false, {},
      [&](const transport::DecodeFrameResult& result) { decoded = result.succeeded; }));
  ASSERT_TRUE(test::eventually([&] { return decoded.load(); }));
  const app::PicturePlanes planes = texture->copyLatestPlanes();
  EXPECT_EQ(planes.layout, app::PicturePlanes::Layout::I420);
  EXPECT_EQ(planes.size, QSize(320, 240));
  EXPECT_FALSE(texture->copyLatestPicture().isNull());
}

TEST(QuorvaneEnginePlugin, DeliversEventsOnlyToAListener) {
  RunningPlugin running;
  std::vector<QVariantMap> heard;
  running.plugin.handleLaunchArguments({"--flag", "quorvane://join?token=early"});
  QCoreApplication::processEvents();  // Nobody listens: dropped, but the link waits.
  running.plugin.events().listen([&heard](const QVariantMap& payload) { heard.push_back(payload); });
  QCoreApplication::processEvents();
  EXPECT_TRUE(heard.empty());
  EXPECT_EQ(call(running.plugin.methods(), "getInitialDeepLink").value, "quorvane://join?token=early");

  running.plugin.handleLaunchArguments({"quorvane://join?token=later"});
  EXPECT_TRUE(heard.empty());  // Not before the caller has returned.
  QCoreApplication::processEvents();
  ASSERT_EQ(heard.size(), 1u);
  EXPECT_EQ(heard[0], (QVariantMap{{"type", "deep_link"}, {"url", "quorvane://join?token=later"}}));

  running.plugin.events().cancel();
  running.plugin.emitNativeEvent({{"type", "drag_hover"}});
  QCoreApplication::processEvents();
  EXPECT_EQ(heard.size(), 1u);
}

// The earlier computer's last picture and mute must not greet the next one.
TEST(ClientSession, ConnectingStartsWithoutTheEarlierPictureOrMute) {
  auto decoder = std::make_unique<VideoToolboxDecoder>();
  auto audio = std::make_unique<AppleAudioPlayer>();
  VideoToolboxDecoder& video = *decoder;
  AppleAudioPlayer& sound = *audio;
  transport::P2pStreamClient client(
      {.postToMain = [](std::function<void()> task) { QMetaObject::invokeMethod(qApp, std::move(task)); },
       .decoder = std::move(decoder),
       .audioPlayer = std::move(audio)},
      {});
  ClientSession session(client, video, sound);

  EncodedStream stream(platform::VideoFormat::H264, {320, 240});
  for (const bool lan : {true, false}) {
    SCOPED_TRACE(lan ? "connectLan" : "connectP2p");
    std::atomic<bool> decoded = false;
    const Bytes unit = stream.encodeColour(0x3366CC, true);
    ASSERT_TRUE(video.decode(1, unit, 0, false, {}, [&](const transport::DecodeFrameResult& result) {
      decoded = result.succeeded;
    }));
    ASSERT_TRUE(test::eventually([&] { return decoded.load(); }));
    ASSERT_FALSE(video.copyLatestPicture().isNull());
    client.setAudioMuted(true);
    ASSERT_TRUE(sound.isMuted());

    if (lan) {
      session.connectLan({.host = "127.0.0.1", .port = 9}, {});
    } else {
      session.connectP2p({.signalingUrl = "ws://127.0.0.1:9/ws", .credentials = {.deviceId = "1"}}, {});
    }
    EXPECT_TRUE(video.copyLatestPicture().isNull());
    EXPECT_FALSE(sound.isMuted());
    session.disconnect();
  }
}

}  // namespace
}  // namespace quorvane::engine
