#include "engine/quorvane_engine_plugin.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QProcess>
#include <QQuickWindow>

#include "engine/desktop/downloads.h"
#include "engine/desktop/file_pickers.h"
#include "engine/desktop/main_window.h"
#include "engine/desktop/verification_window.h"
#include "engine/desktop/wake_on_lan.h"
#include "engine/json_variant.h"
#include "engine/panel/corner_hud_manager.h"
#include "platform/window_frame.h"

namespace quorvane::engine {
namespace {

constexpr const char* kLogName = "quorvane-client.log";

}  // namespace

QuorvaneEnginePlugin::QuorvaneEnginePlugin(QQmlEngine& qml, QQuickWindow& window,
                                           app::TextureRegistry& textures, std::filesystem::path appFilesDir)
    : qml_(qml),
      window_(window),
      textures_(textures),
      appFilesDir_(std::move(appFilesDir)),
      log_(appFilesDir_ / kLogName),
      links_([this](const QString& link) {
        emitNativeEvent(
            {{QStringLiteral("type"), QStringLiteral("deep_link")}, {QStringLiteral("url"), link}});
      }) {
  client_ = makeClient();
  textureId_ = textures_.registerTexture(this);
  decoder_->onFrameAvailable = [&textures = textures_, id = textureId_](int, int) {
    if (id >= 0) textures.markFrameAvailable(id);
  };
  const LogSink log = [this](std::string_view tag, std::string_view message) { log_.append(tag, message); };
  gamepads_ = std::make_unique<GamepadLink>(*client_, log);
  session_ = std::make_unique<ClientSession>(*client_, *decoder_, *audio_);
  methods_ = std::make_unique<EngineMethods>(EngineMethods::Parts{
      .session = *session_, .services = *this, .log = log_, .links = links_, .sealer = sealer_});
  CornerHudManager::shared().onEvent = [this](const QVariantMap& event) { events_.deliver(event); };
  log_.append("Apple", "QuorvaneEnginePlugin ready (textureId=" + std::to_string(textureId_) + ")");
}

QuorvaneEnginePlugin::~QuorvaneEnginePlugin() {
  CornerHudManager::shared().onEvent = nullptr;
  methods_.reset();
  session_.reset();
  gamepads_.reset();
  client_.reset();
  textures_.unregisterTexture(textureId_);
}

std::unique_ptr<transport::P2pStreamClient> QuorvaneEnginePlugin::makeClient() {
  auto decoder = std::make_unique<VideoToolboxDecoder>();
  auto audio = std::make_unique<AppleAudioPlayer>();
  decoder_ = decoder.get();
  audio_ = audio.get();
  transport::P2pStreamClient::Environment environment{
      .postToMain =
          [context = &events_](std::function<void()> task) {
            QMetaObject::invokeMethod(context, std::move(task), Qt::QueuedConnection);
          },
      .decoder = std::move(decoder),
      .audioPlayer = std::move(audio)};
  transport::P2pStreamClient::Callbacks callbacks{
      .onStats = [this](const nlohmann::json& map) { events_.deliver(toVariantMap(map)); },
      .onLog = [this](std::string_view tag, std::string_view message) { log_.append(tag, message); },
      .onGamepadRumble =
          [this](const wire::GamepadRumbleData& rumble) {
            if (gamepads_) gamepads_->applyRumble(rumble);
          },
      .onCursorUpdate = nullptr};
  return std::make_unique<transport::P2pStreamClient>(std::move(environment), std::move(callbacks));
}

void QuorvaneEnginePlugin::handleLaunchArguments(const QStringList& arguments) {
  for (const QString& argument : arguments) {
    if (isSchemeLink(argument)) links_.handle(argument);
  }
}

QImage QuorvaneEnginePlugin::copyLatestPicture() {
  return decoder_->copyLatestPicture();
}

app::PicturePlanes QuorvaneEnginePlugin::copyLatestPlanes() {
  return decoder_->copyLatestPlanes();
}

QString QuorvaneEnginePlugin::appFilesDir() const {
  return QString::fromStdString(appFilesDir_.string());
}

void QuorvaneEnginePlugin::openExternalUrl(const QUrl& url, Later later) {
  later(QProcess::startDetached(QStringLiteral("xdg-open"), {url.toString(QUrl::FullyEncoded)}));
}

void QuorvaneEnginePlugin::openVerification(const QUrl& url, Later later) {
  auto* verification = new desktop::VerificationWindow(
      qml_, url, [later](std::optional<QString> token) { later(token ? QVariant(*token) : QVariant()); });
  verification->present();
}

void QuorvaneEnginePlugin::pickFiles(bool several, Later later) {
  desktop::pickFiles(qml_, &window_, several, std::move(later));
}

QString QuorvaneEnginePlugin::saveToDownloads(const QString& source, const QString& baseName) {
  return desktop::saveIntoFolder(source, baseName, desktop::downloadsFolder());
}

QVariantMap QuorvaneEnginePlugin::decodeCapabilities() {
  const DecodeCapabilities can = VideoToolboxDecoder::capabilities();
  // AV1 arrives parsed as H.264, so it is never offered, whatever the decoder could do.
  return {{QStringLiteral("h264"), can.h264},  {QStringLiteral("h265"), can.hevc},
          {QStringLiteral("hevc"), can.hevc},  {QStringLiteral("av1"), false},
          {QStringLiteral("hdr10"), can.hevc}, {QStringLiteral("backend"), QStringLiteral("libavcodec")}};
}

bool QuorvaneEnginePlugin::sendWakePacket(const QString& mac) {
  return desktop::sendWakePacket(mac.toStdString());
}

void QuorvaneEnginePlugin::setDarkAppearance(bool dark) {
  // Only X11 windows have an id that the desktop knows; windows not yet shown have none.
  if (QGuiApplication::platformName() != QLatin1String("xcb")) return;
  for (QWindow* window : QGuiApplication::topLevelWindows()) {
    if (window->handle() != nullptr) platform::setWindowFrameDark(window->winId(), dark);
  }
}

void QuorvaneEnginePlugin::hideWindows() {
  desktop::hideAllWindows();
}

void QuorvaneEnginePlugin::restoreWindows() {
  desktop::restoreAllWindows();
}

void QuorvaneEnginePlugin::quit() {
  QCoreApplication::quit();
}

void QuorvaneEnginePlugin::resetGamepadSession() {
  gamepads_->resetSessionState();
}

void QuorvaneEnginePlugin::showOrUpdateCard(const QVariantMap& card) {
  CornerHudManager::shared().showOrUpdate(card);
}

void QuorvaneEnginePlugin::dismissCard(const QString& id) {
  CornerHudManager::shared().dismiss(id);
}

bool QuorvaneEnginePlugin::revealInFolder(const QString& path) {
  return CornerHudManager::shared().revealInFolder(path);
}

bool QuorvaneEnginePlugin::openFile(const QString& path) {
  return CornerHudManager::shared().openFile(path);
}

}  // namespace quorvane::engine
